// The main window's tool bar: an icon on every button, captions as the width
// allows, the buttons most needed never in the overflow menu; the "Hand" of
// the member window; "Gildora im Internet" without a project page.
#include "ProgramFixture.h"
#include "ui/Icons.h"
#include "ui/Program.h"
#include "ui/ProjectPage.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ToolBarTest : public ProgramFixture
{
protected:
    QToolBar *bar(const Program &p) const { return p.mainForm->findChild<QToolBar *>(QStringLiteral("ToolBar1")); }

    static QAction *tool(const QToolBar *bar, const char *key)
    {
        return bar->findChild<QAction *>(QStringLiteral("Werkzeug/") + QString::fromUtf8(key));
    }

    static QList<QAction *> buttons(const QToolBar *bar)
    {
        QList<QAction *> out;
        for (QAction *a : bar->actions()) {
            if (!a->isSeparator())
                out << a;
        }
        return out;
    }

    // Lets the window lay itself out after a resize.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The button is shown whole on the bar, not in its overflow menu.
    static bool onTheBar(const QToolBar *bar, QAction *a)
    {
        const QWidget *w = bar->widgetForAction(a);
        return w && w->isVisible() && bar->rect().contains(w->geometry());
    }

    static bool overflowShown(const QToolBar *bar)
    {
        const auto *ext = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        return ext && ext->isVisible();
    }

    static bool captionShown(const QToolBar *bar, QAction *a)
    {
        const auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        return b && b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    }
};

// the buttons a user needs most, in the order their captions are kept longest
const char *const kMostNeeded[] = {
    "Mitglieder/Neu",
    "Mitglieder/Bearbeiten",
    "Buchungen/Neu",
    "Buchungen/Bearbeiten",
    "Mitglieder/Auswerten / Suchen / Filtern",
    "Drucken/Mitgliedslisten",
    "Hilfe/Hilfe aufrufen",
};

} // namespace

// Every button shows an icon of its own from the program's theme (found on a
// machine with any desktop theme, or none); the two "Neu" and the two
// "Bearbeiten" are told apart by icon and tool tip.
TEST_F(ToolBarTest, EveryButtonHasAnIconOfItsOwnAndTheTwinCaptionsDiffer)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    const QToolBar *tools = bar(*p);
    ASSERT_TRUE(tools);
    EXPECT_EQ(QIcon::themeName(), Icons::themeName());
    QSet<QString> names;
    ASSERT_EQ(buttons(tools).size(), 20);
    for (QAction *a : buttons(tools)) {
        SCOPED_TRACE(a->objectName().toStdString());
        ASSERT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->icon().pixmap(24, 24).isNull());
        EXPECT_FALSE(a->icon().name().isEmpty());
        EXPECT_FALSE(names.contains(a->icon().name())) << a->icon().name().toStdString();
        names.insert(a->icon().name());
        EXPECT_FALSE(a->statusTip().isEmpty());
    }

    for (const auto &[members, books] :
         {std::pair{"Mitglieder/Neu", "Buchungen/Neu"}, std::pair{"Mitglieder/Bearbeiten", "Buchungen/Bearbeiten"}}) {
        SCOPED_TRACE(members);
        QAction *m = tool(tools, members);
        QAction *b = tool(tools, books);
        ASSERT_TRUE(m && b);
        EXPECT_EQ(m->text(), b->text());
        EXPECT_NE(m->icon().name(), b->icon().name());
        EXPECT_NE(m->icon().pixmap(24, 24).toImage(), b->icon().pixmap(24, 24).toImage());
        EXPECT_NE(m->toolTip(), b->toolTip());
    }
    EXPECT_EQ(tool(tools, "Mitglieder/Neu")->toolTip(), QStringLiteral("Neues Mitglied anlegen"));
    EXPECT_EQ(tool(tools, "Buchungen/Neu")->toolTip(), QStringLiteral("Neue Buchung erstellen"));
    // the menu entries show the same icons
    EXPECT_EQ(p->mainForm->action(QStringLiteral("Buchungen"), QStringLiteral("Neu"))->icon().name(),
              tool(tools, "Buchungen/Neu")->icon().name());
}

// At the window's design size every button is on the bar (the overflow menu is
// not needed); the wider the window, the more captions, the most needed ones
// first; a wide window shows every caption.
TEST_F(ToolBarTest, CaptionsFollowTheWidthAndNoButtonFallsIntoTheOverflowMenu)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    QToolBar *tools = bar(*p);
    ASSERT_TRUE(tools);
    // as the window first opens
    settle();
    EXPECT_EQ(p->mainForm->width(), 728);
    EXPECT_FALSE(overflowShown(tools));
    for (const char *key : kMostNeeded) {
        EXPECT_TRUE(onTheBar(tools, tool(tools, key))) << key;
    }

    int captions = -1;
    for (int width : {728, 900, 1100, 1300, 1500, 1800, 2200, 2600, 3000, 3400}) {
        SCOPED_TRACE(width);
        p->mainForm->resize(width, 500);
        settle();
        ASSERT_EQ(tools->width(), p->mainForm->width());
        EXPECT_FALSE(overflowShown(tools));
        int shown = 0;
        for (QAction *a : buttons(tools)) {
            EXPECT_TRUE(onTheBar(tools, a)) << a->objectName().toStdString();
            shown += captionShown(tools, a);
        }
        EXPECT_GE(shown, captions);
        captions = shown;
        // captions go least needed first: a most-needed one has its caption
        // whenever any other button has one
        bool earlierShown = true;
        for (const char *key : kMostNeeded) {
            if (!earlierShown) {
                EXPECT_FALSE(captionShown(tools, tool(tools, key))) << key;
            }
            earlierShown = captionShown(tools, tool(tools, key));
        }
        if (shown > 0) {
            EXPECT_TRUE(captionShown(tools, tool(tools, kMostNeeded[0])));
        }
    }
    EXPECT_EQ(captions, 20);

    // back at the design size, as at the start
    p->mainForm->resize(728, 500);
    settle();
    EXPECT_FALSE(overflowShown(tools));
    for (const char *key : kMostNeeded) {
        EXPECT_TRUE(onTheBar(tools, tool(tools, key))) << key;
    }
}

// Narrower than the design size the bar shows icons alone; what no longer
// fits goes into the overflow menu from the end, never a caption that would
// push the first buttons out.
TEST_F(ToolBarTest, ANarrowWindowShowsIconsAlone)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    QToolBar *tools = bar(*p);
    ASSERT_TRUE(tools);
    p->mainForm->resize(420, 400);
    settle();
    for (QAction *a : buttons(tools)) {
        EXPECT_FALSE(captionShown(tools, a)) << a->objectName().toStdString();
    }
    EXPECT_TRUE(overflowShown(tools));
    EXPECT_TRUE(onTheBar(tools, tool(tools, "Mitglieder/Neu")));
    EXPECT_TRUE(onTheBar(tools, tool(tools, "Mitglieder/Bearbeiten")));
}

// The button that opens the contribution classes shows the "Hand" as an icon
// (no character the fonts may lack) and says what it does.
TEST_F(ToolBarTest, TheClassButtonOfTheMemberWindowShowsTheHand)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    ASSERT_TRUE(p->datenEingeben);
    auto *hand = p->datenEingeben->findChild<QPushButton *>(QStringLiteral("BBeitragsklassen"));
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->text().isEmpty());
    ASSERT_FALSE(hand->icon().isNull());
    const QImage image = hand->icon().pixmap(24, 24).toImage();
    ASSERT_FALSE(image.isNull());
    // something is drawn, and not the whole square
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    }
    EXPECT_GT(opaque, image.width() * image.height() / 5);
    EXPECT_LT(opaque, image.width() * image.height() * 4 / 5);
    EXPECT_EQ(hand->toolTip(), QStringLiteral("Beitragsklassen bearbeiten"));
}

// Without a project page "Gildora im Internet" opens the handbook as "Hilfe
// aufrufen" does; with one, the page, or says that no browser is set up.
TEST_F(ToolBarTest, GildoraImInternetOpensThePageOrElseTheHandbook)
{
    const QString manual =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Gildora Pro - Handbuch.pdf"));
    ASSERT_TRUE(QFileInfo::exists(manual));

    openProjectPage(prompts, QString());
    EXPECT_EQ(prompts.opened, QStringList{manual});
    EXPECT_TRUE(prompts.errors.isEmpty());

    prompts.opened.clear();
    const QString page = QStringLiteral("https://verein.example.org/gildora");
    openProjectPage(prompts, page);
    EXPECT_EQ(prompts.opened, QStringList{page});
    EXPECT_TRUE(prompts.errors.isEmpty());

    prompts.opened.clear();
    prompts.desktopWorks = false;
    openProjectPage(prompts, page);
    EXPECT_EQ(prompts.errors,
              QStringList{QStringLiteral("Die Internetseite https://verein.example.org/gildora konnte nicht geöffnet "
                                         "werden: Es ist kein Browser eingerichtet.")});
    prompts.errors.clear();
    openProjectPage(prompts, QString());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(QStringLiteral("kein Programm zum Anzeigen von PDF-Dateien")));
    prompts.desktopWorks = true;

    // the menu entry and its button ask for what the build was given
    SettingsStore settings(settingsPath());
    Program p(settings, prompts);
    const QString expected = projectPage().isEmpty() ? manual : projectPage();
    prompts.opened.clear();
    prompts.errors.clear();
    p.mainForm->action(QStringLiteral("Hilfe"), QStringLiteral("Gildora im Internet"))->trigger();
    p.mainForm->findChild<QAction *>(QStringLiteral("Werkzeug/Hilfe/Gildora im Internet"))->trigger();
    EXPECT_EQ(prompts.opened, QStringList({expected, expected}));
    EXPECT_TRUE(prompts.errors.isEmpty());
}
