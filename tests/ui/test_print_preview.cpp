// The print preview driven as a user pages through a member list and saves it.
#include "Printers.h"
#include "ScriptedPrompts.h"
#include "core/MemberColumns.h"
#include "core/TDataModule1.h"
#include "printing/MemberList.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "ui/PrintPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs pdftotext with -layout and "-" as the output so the text arrives on stdout, waits at most
// 60 s, and records a failure with stderr if the exit code is not 0. pdftotext ends each page with
// a form feed, which the tests count to get the page total.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A member list of number, first and last name over several pages.
class PreviewTest : public ::testing::Test
{
protected:
    // Must exceed rowsPerPage so the list spans at least two pages; the first test asserts rows <
    // kMembers before relying on that.
    static constexpr int kMembers = 60;

    // Fills a fresh table with IDs 1 to 60, all first named "Vera", with last names Nachname1 to
    // Nachname60 so each row can be found in the PDF text. The view orders by ID, the source ticks
    // columns 0, 2 and 3, and attaching the print to job lets every PrintPreview built on job draw
    // this list.
    PreviewTest()
    {
        members.setFields(TDataModule1::memberFields());
        members.setUniqueKey(0);
        members.open();
        for (int id = 1; id <= kMembers; ++id) {
            EXPECT_TRUE(members.append());
            members.setInteger(u"ID", id);
            members.setString(u"Vorname", QStringLiteral("Vera"));
            members.setString(u"Nachname", QStringLiteral("Nachname%1").arg(id));
            EXPECT_TRUE(members.post());
        }
        view = std::make_unique<RecordView>(members);
        view->setOrder(QStringLiteral("ID"));
        MemberList::Source source;
        source.members = &members;
        source.selection = view.get();
        source.titles = MemberColumns().titles();
        source.title = QStringLiteral("Mitgliederliste");
        for (int c : {0, 2, 3})
            source.ticked[size_t(c)] = true;
        print = std::make_unique<MemberList::Print>(source);
        print->attach(job);
    }

    // findChild searches the whole widget tree by objectName. A missing widget is recorded as a
    // failure naming it, but nullptr is still returned, so callers ASSERT before using the result.
    template<class W> W *child(QWidget &parent, const char *name)
    {
        W *found = parent.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Declared before view and print, which are built on it, so it is constructed first and
    // destroyed last.
    Table members;
    std::unique_ptr<RecordView> view;
    PrintJob job;
    std::unique_ptr<MemberList::Print> print;
    ScriptedPrompts prompts;
    // Each test gets its own empty directory, which QTemporaryDir removes when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(PreviewTest, PagesForwardAndBackWithThePageCount)
{
    PrintPreview preview(job, prompts, QStringLiteral("Mitgliederliste"));
    const int rows = print->layout().rowsPerPage;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, kMembers);
    // Ceiling division: with, say, 25 rows a page, (60 + 24) / 25 = 3 pages.
    const int pages = (kMembers + rows - 1) / rows;
    ASSERT_GE(pages, 2);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Druckvorschau"));
    EXPECT_EQ(preview.pageCount(), pages);

    auto *label = child<QLabel>(preview, "LSeite");
    auto *next = child<QToolButton>(preview, "BNaechsteSeite");
    auto *previous = child<QToolButton>(preview, "BVorigeSeite");
    auto *last = child<QToolButton>(preview, "BLetzteSeite");
    ASSERT_TRUE(label && next && previous && last);
    EXPECT_EQ(preview.page(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("Seite 1 von %1").arg(pages));
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // the page is shown fitted to the window, not at printer size
    EXPECT_LT(preview.pageImage().width(), 1000);
    // Kept so the test can check that page 2 looks different and that paging back to page 1 draws
    // the same image again.
    const QImage first = preview.pageImage();

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(preview.page(), 2);
    EXPECT_EQ(label->text(), QStringLiteral("Seite 2 von %1").arg(pages));
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_NE(preview.pageImage(), first);

    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(preview.page(), pages);
    EXPECT_FALSE(next->isEnabled());
    // nothing beyond the last page
    preview.nextPage();
    EXPECT_EQ(preview.page(), pages);

    // Starting on the last page, pages - 1 clicks lead back to page 1.
    for (int p = pages; p > 1; --p)
        QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(preview.page(), 1);
    EXPECT_EQ(preview.pageImage(), first);
    EXPECT_FALSE(previous->isEnabled());
}

TEST_F(PreviewTest, AlsPdfSpeichernWritesEveryPageToTheNamedFile)
{
    PrintPreview preview(job, prompts, QStringLiteral("Mitgliederliste"));
    // Moves off page 1 so the test can check later that saving leaves the shown page alone.
    preview.nextPage();
    // no suffix typed: the file gets ".pdf"
    prompts.fileAnswers.push_back(dir.filePath(QStringLiteral("liste")));
    auto *pdf = child<QToolButton>(preview, "BAlsPdf");
    ASSERT_NE(pdf, nullptr);
    QTest::mouseClick(pdf, Qt::LeftButton);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'\n').toStdString();
    const QString file = dir.filePath(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Mitgliederliste")));
    // The trailing space or line end keeps Nachname10 to Nachname19 from matching.
    EXPECT_TRUE(text.contains(QStringLiteral("Nachname1 ")) || text.contains(QStringLiteral("Nachname1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nachname%1").arg(kMembers)));
    // pdftotext writes one form feed per page, so this compares the PDF's page count with the
    // preview's.
    EXPECT_EQ(text.count(u'\f'), preview.pageCount());
    // the preview stays on its page
    EXPECT_EQ(preview.page(), 2);

    // a cancelled file chooser writes nothing and says nothing
    QTest::mouseClick(pdf, Qt::LeftButton);
    // The first save used up the only queued file answer, so this click gets none; no error is
    // expected.
    EXPECT_TRUE(prompts.errors.isEmpty());
    // The directory still holds only the first PDF, so nothing was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("liste.pdf")}));

    // a file that cannot be written is named in the message
    const QString bad = dir.filePath(QStringLiteral("fehlt/liste.pdf"));
    prompts.fileAnswers.push_back(bad);
    QTest::mouseClick(pdf, Qt::LeftButton);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(bad)) << prompts.errors.first().toStdString();
}

TEST_F(PreviewTest, DruckenWithoutAPrinterAsksForAPdfFile)
{
    // The PDF fallback for "Drucken" is only tested on a machine with no printer.
    if (Printers::anyInstalled())
        GTEST_SKIP() << "a printer is installed";
    PrintPreview preview(job, prompts, QStringLiteral("Mitgliederliste"));
    auto *printer = child<QLabel>(preview, "LDrucker");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->text(), QStringLiteral("Drucker: PDF-Datei (kein Drucker installiert)"));

    auto *print = child<QToolButton>(preview, "BDrucken");
    ASSERT_NE(print, nullptr);
    // cancelled: nothing happens
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(prompts.errors.isEmpty());
    // The empty directory shows that the click without a file answer wrote nothing.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // With an answer queued, the same button now writes every page to this file.
    prompts.fileAnswers.push_back(dir.filePath(QStringLiteral("druck.pdf")));
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'\n').toStdString();
    const QString file = dir.filePath(QStringLiteral("druck.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Nachname%1").arg(kMembers)));
    EXPECT_EQ(text.count(u'\f'), preview.pageCount());

    // a file that cannot be written is named in the message
    const QString bad = dir.filePath(QStringLiteral("fehlt/druck.pdf"));
    prompts.fileAnswers.push_back(bad);
    // The nonexistent folder makes the write fail, and the message must contain the path.
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(bad)) << prompts.errors.first().toStdString();
}

} // namespace
