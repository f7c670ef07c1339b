// Takes the handbook's pictures of the real windows: a small demo club in a
// temporary data folder, the program built on it as main() builds it, and
// every window grabbed offscreen, so the pictures never go stale.
// Usage: gildora_screenshots ZIELORDNER [--readme BILD.png]
#include "DemoClub.h"

#include "core/Clock.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "ui/Program.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragsklassenF.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TBuchungF.h"
#include "ui/TBuchungskontenF.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TDatenSichernF.h"
#include "ui/TDruckerDialogF.h"
#include "ui/TEMailNewsletterF.h"
#include "ui/TEtikettendruckF.h"
#include "ui/TExportF.h"
#include "ui/TMainForm.h"
#include "ui/TMitgliederAuswertenF.h"
#include "ui/TSpendenF.h"
#include "ui/TTextNeuF.h"
#include "ui/TWizzardF.h"
#include "ui/TdtausF.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Nothing is asked while the pictures are taken; whatever a window would
// say is printed, and an error fails the run.
class SilentPrompts : public Prompts
{
public:
    void information(const QString &text) override { std::fprintf(stderr, "Meldung: %s\n", qUtf8Printable(text)); }
    void error(const QString &text) override
    {
        std::fprintf(stderr, "Fehler: %s\n", qUtf8Printable(text));
        ++errors;
    }
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::No; }
    // the file a user would choose in the file chooser
    QString openFileName(const QString &, const QString &, const QString &) override { return fileToOpen; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString folder(const QString &, const QString &) override { return QString(); }
    bool openWithDesktop(const QString &) override { return false; }

    int errors = 0;
    QString fileToOpen;
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Controls a picture needs that were not there: the picture would not show
// what the handbook says, so the run fails.
int missingControls = 0;

template<typename T> T *child(QWidget *in, const char *name)
{
    T *c = in->findChild<T *>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "Fehler: %s hat kein %s\n", qUtf8Printable(in->objectName()), name);
        ++missingControls;
    }
    return c;
}

class Camera
{
public:
    explicit Camera(const QDir &target) : m_target(target) {}

    // The window with a title bar of our own (offscreen windows have no
    // frame), so the picture names the window as the text does; drawn at
    // `ratio` device pixels per pixel of the window.
    static QImage framed(QWidget *window, qreal ratio)
    {
        const int bar = 24;
        const QColor frame(0x1b, 0x42, 0x57);
        QImage out(QSize(window->width(), window->height() + bar) * ratio, QImage::Format_RGB32);
        out.setDevicePixelRatio(ratio);
        out.fill(frame);
        QPainter p(&out);
        QFont font = QApplication::font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(10, 0, window->width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
        window->render(&p, QPoint(0, bar));
        p.setPen(frame);
        p.drawRect(QRectF(0, 0, window->width() - 1, window->height() + bar - 1));
        p.end();
        // the resolution goes into the file: the handbook sizes the picture by it
        // (set after painting, or the title's font would grow with it)
        out.setDotsPerMeterX(qRound(96 * ratio / 0.0254));
        out.setDotsPerMeterY(qRound(96 * ratio / 0.0254));
        return out;
    }

    bool save(QWidget *window, const QString &name)
    {
        const QString path = m_target.filePath(name + QStringLiteral(".png"));
        // twice the screen's resolution: sharp when the PDF shows them smaller
        if (!framed(window, 2).save(path, "PNG")) {
            std::fprintf(stderr, "Fehler: %s kann nicht geschrieben werden\n", qUtf8Printable(path));
            ++failures;
            return false;
        }
        return true;
    }

    // Opens a modal window as the program does, and once it is up prepares
    // it like a user would, takes its picture, lets `after` open what it
    // leads to and closes it again.
    void modal(const QString &name, const std::function<void()> &open,
               const std::function<void(QWidget *)> &prepare = {}, const std::function<void(QWidget *)> &after = {})
    {
        bool taken = false;
        QWidget *outer = QApplication::activeModalWidget();
        QTimer::singleShot(0, [&]() {
            QWidget *window = QApplication::activeModalWidget();
            if (!window || window == outer)
                return;
            taken = true;
            settle();
            if (prepare)
                prepare(window);
            settle();
            save(window, name);
            if (after)
                after(window);
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
            else
                window->close();
        });
        open();
        settle();
        if (!taken) {
            std::fprintf(stderr, "Fehler: das Fenster für %s hat sich nicht geöffnet\n", qUtf8Printable(name));
            ++failures;
        }
    }

    int failures = 0;

private:
    QDir m_target;
};

const char16_t kLetter[] = u"<p>TuS Rheinblick 1921 e. V. · Am Sportpark 1 · 50968 Köln</p>"
                           u"<p>#ANREDE# #VORNAME# #NACHNAME#<br>#STRASSE#<br>#PLZ# #ORT#</p>"
                           u"<p align=right>Köln, 16.11.2026</p>"
                           u"<p><b>Einladung zur Jahreshauptversammlung</b></p>"
                           u"<p>Liebe Sportfreundin, lieber Sportfreund,</p>"
                           u"<p>wir laden Sie herzlich zur Jahreshauptversammlung am Freitag, dem 11. Dezember 2026, "
                           u"um 19:30 Uhr im Vereinsheim ein. Auf der Tagesordnung stehen der Bericht des Vorstands, "
                           u"der Kassenbericht und die Wahl der Kassenprüfer.</p>"
                           u"<p>Mit sportlichen Grüßen<br>Jürgen Müller, 1. Vorsitzender</p>";

const char16_t kNewsletter[] = u"Liebe Mitglieder,\n\n"
                               u"die Halle an der Goethestraße ist vom 21.12. bis zum 6.1. geschlossen. "
                               u"Das Lauftreff-Training findet in dieser Zeit samstags um 10 Uhr am Vereinsheim "
                               u"statt.\n\nFrohe Feiertage wünscht\nder Vorstand";

bool takeAll(Program &program, Camera &camera, SilentPrompts &prompts)
{
    TMainForm &main = *program.mainForm;
    main.show();
    settle();
    if (main.endRequested()) {
        std::fprintf(stderr, "Fehler: das Programm wollte beim Start enden\n");
        return false;
    }
    auto *tabs = child<QTabWidget>(&main, "PageControl1");
    if (!tabs)
        return false;
    TDataModule1 &dm = *program.dm;
    dm.members()->moveTo(1);
    settle();
    camera.save(&main, QStringLiteral("hauptfenster"));
    tabs->setCurrentIndex(1);
    dm.bookings()->moveTo(6);
    settle();
    camera.save(&main, QStringLiteral("hauptfenster_buchungen"));
    tabs->setCurrentIndex(0);
    settle();

    camera.modal(QStringLiteral("mitglied"), [&]() { program.datenEingeben->exec(); });
    camera.modal(
        QStringLiteral("auswerten"), [&]() { program.mitgliederAuswerten->exec(); },
        [](QWidget *window) {
            auto *field = child<QComboBox>(window, "ComboBox1");
            auto *value = child<QLineEdit>(window, "Edit1");
            auto *show = child<QPushButton>(window, "BAnzeigen");
            if (!field || !value || !show)
                return;
            field->setCurrentText(QStringLiteral("Ort"));
            value->setText(QStringLiteral("Köln"));
            show->click();
        });
    camera.modal(QStringLiteral("beitragssaeumige"), [&]() { program.beitragssaum->exec(); });
    camera.modal(QStringLiteral("beitragsklassen"), [&]() { program.beitragsklassen->exec(); });
    camera.modal(QStringLiteral("beitrag_buchen"), [&]() { program.beitragBuchen->openFor(); });
    camera.modal(QStringLiteral("buchungskonten"), [&]() { program.buchungskonten->exec(); });
    camera.modal(QStringLiteral("buchung"), [&]() { program.buchung->exec(); });
    camera.modal(QStringLiteral("sepa"), [&]() { program.dtaus->exec(); });
    camera.modal(
        QStringLiteral("mitgliedsliste"), [&]() { program.druckerDialog->openMembers(true); }, {},
        [&](QWidget *dialog) {
            if (auto *preview = child<QPushButton>(dialog, "BVorschau"))
                camera.modal(QStringLiteral("druckvorschau"), [&]() { preview->click(); });
        });
    camera.modal(QStringLiteral("etiketten"), [&]() { program.etikettendruck->exec(); });
    camera.modal(
        QStringLiteral("brief"), [&]() { program.textNeu->exec(); },
        [](QWidget *window) {
            if (auto *editor = child<QTextEdit>(window, "RichEdit1"))
                editor->setHtml(QString::fromUtf16(kLetter));
        });
    camera.modal(
        QStringLiteral("spendenquittung"), [&]() { program.spenden->exec(); },
        [](QWidget *window) {
            if (auto *tabs = child<QTabWidget>(window, "PageControl1"))
                tabs->setCurrentIndex(0); // a gift of money
            if (auto *member = child<QComboBox>(window, "CBMitglied"))
                member->setCurrentIndex(member->findText(QStringLiteral("Schäfer"), Qt::MatchContains));
            if (auto *amount = child<QLineEdit>(window, "ESpendenbetrag"))
                amount->setText(QStringLiteral("200,00"));
        });
    camera.modal(QStringLiteral("export"), [&]() { program.exportF->exec(); });
    prompts.fileToOpen = DemoClub::writeImportFile(QDir::home().path());
    camera.modal(
        QStringLiteral("import"), [&]() { program.wizzard->exec(); },
        [](QWidget *window) {
            if (auto *browse = child<QPushButton>(window, "BDurchsuchen"))
                browse->click();
            // the file lies in the temporary folder; the picture shows where a user keeps it
            if (auto *source = child<QLineEdit>(window, "EQuelle"))
                source->setText(QStringLiteral("/home/kassenwart/Dokumente/Mitgliederliste alter Verein.csv"));
        },
        [&](QWidget *window) {
            auto *next = child<QPushButton>(window, "BWeiter");
            auto *fields = child<QTableWidget>(window, "SGZuordnung");
            auto *columns = child<QTableView>(window, "SGQuelle");
            auto *arrow = child<QPushButton>(window, "BPfeil");
            if (!next || !fields || !columns || !arrow)
                return;
            next->click();
            settle();
            // Vorname, Nachname, Straße, PLZ, Ort and the member number from their columns
            const std::pair<int, int> assigned[] = {{0, 2}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {6, 0}};
            for (const auto &[field, column] : assigned) {
                fields->setCurrentCell(field, 0);
                columns->setCurrentIndex(columns->model()->index(column, 0));
                arrow->click();
            }
            fields->setCurrentCell(11, 0); // "Geburt", about to take "Geburtstag"
            columns->setCurrentIndex(columns->model()->index(6, 0));
            settle();
            camera.save(window, QStringLiteral("import_zuordnung"));
        });
    camera.modal(
        QStringLiteral("newsletter"), [&]() { program.emailNewsletter->exec(); },
        [](QWidget *window) {
            if (auto *subject = child<QLineEdit>(window, "EBetreff"))
                subject->setText(QStringLiteral("Hallenschließung über die Feiertage"));
            if (auto *text = child<QPlainTextEdit>(window, "MemoText"))
                text->setPlainText(QString::fromUtf16(kNewsletter));
        });
    camera.modal(
        QStringLiteral("sicherung"), [&]() { program.datenSichern->exec(); },
        [](QWidget *window) {
            // a USB stick, as the handbook advises
            for (QLineEdit *folder : window->findChildren<QLineEdit *>())
                folder->setText(QStringLiteral("/media/kassenwart/USB-STICK/Vereinsdaten"));
        });
    return camera.failures == 0 && prompts.errors == 0 && missingControls == 0;
}

QtMessageHandler qtMessages = nullptr;

// Windows shown without a window manager: the offscreen platform says so for
// every window with a size limit, which tells nothing here.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(u"This plugin does not support"))
        return;
    qtMessages(type, context, text);
}

} // namespace

int main(int argc, char **argv)
{
    qtMessages = qInstallMessageHandler(quietOffscreen);
    // never the user's data, never a window on the screen, the same pictures on every machine
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("gildora_screenshots: kein temporärer Ordner\n", stderr);
        return 1;
    }
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("run"))));
    QDir(home.path()).mkdir(QStringLiteral("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // a screen of twice the usual resolution: the windows draw their pictures (the print preview's page) for it
    qputenv("QT_SCALE_FACTOR", "2");
    for (const char *name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCREEN_SCALE_FACTORS",
                             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI"})
        qunsetenv(name);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gildora 2022 Profi"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    QApplication::setCursorFlashTime(0); // the text cursor always drawn, never half-way through a blink
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const QStringList args = app.arguments();
    if (!(args.size() == 2 || (args.size() == 4 && args.at(2) == u"--readme"))) {
        std::fputs("Aufruf: gildora_screenshots ZIELORDNER [--readme BILD.png]\n", stderr);
        return 2;
    }
    const QDir target(args.at(1));
    if (!QDir().mkpath(target.path())) {
        std::fprintf(stderr, "gildora_screenshots: %s kann nicht angelegt werden\n", qUtf8Printable(target.path()));
        return 1;
    }

    // a window that does not close again would hold up the build for ever
    QTimer::singleShot(120000, []() {
        std::fputs("gildora_screenshots: ein Fenster schließt sich nicht, abgebrochen\n", stderr);
        std::_Exit(1);
    });
    const FixedClock clock(DemoClub::now());
    Clock::setCurrent(&clock);
    QString error;
    const QString folder = TDataModule1::defaultDataFolder();
    if (!TDataModule1::ensureDataFolder(folder, &error)) {
        std::fprintf(stderr, "gildora_screenshots: %s\n", qUtf8Printable(error));
        return 1;
    }
    bool ok = false;
    {
        SettingsStore settings;
        if (!DemoClub::create(folder, settings, &error)) {
            std::fprintf(stderr, "gildora_screenshots: Beispielverein: %s\n", qUtf8Printable(error));
            return 1;
        }
        SilentPrompts prompts;
        Program program(settings, prompts);
        Camera camera(target);
        ok = takeAll(program, camera, prompts);
        if (ok && args.size() == 4) {
            // the README's picture: drawn at the screen's resolution, small enough for the repository
            TMainForm &main = *program.mainForm;
            main.resize(1000, main.height());
            settle();
            ok = Camera::framed(&main, 1).save(args.at(3), "PNG", 9);
        }
    }
    Clock::setCurrent(nullptr);
    return ok ? 0 : 1;
}
