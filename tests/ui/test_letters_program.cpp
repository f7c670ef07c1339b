// The treasurer's road through the whole program: a donation receipt for a
// member, booked; a letter with placeholders, saved, reopened and printed for
// a range of members into one PDF.
#include "Printers.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "ui/PrintPreview.h"
#include "ui/TBuchungF.h"
#include "ui/TSpendenF.h"
#include "ui/TTextDruckerDialogF.h"
#include "ui/TTextNeuF.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

class LettersProgramTest : public ProgramFixture
{
protected:
    // Inserts four members with IDs 1, 5, 7 and 9 through insert, set and post. A failed ASSERT
    // leaves only this helper, not the test. Text goes through fromUtf8 so the umlauts in the
    // literals survive.
    void addMembers(Program &p)
    {
        Table &m = *p.dm->members();
        const struct
        {
            int id;
            const char *vorname, *nachname, *plz, *ort;
        } rows[] = {{1, "Max", "Mustermann", "10115", "Berlin"},
                    {5, "Eva", "Klein", "54321", "Beispielheim"},
                    {7, "Jörg", "Groß", "80331", "München"},
                    {9, "Zoe", "Adler", "20095", "Hamburg"}};
        for (const auto &r : rows) {
            ASSERT_TRUE(m.insert());
            m.setInteger(u"ID", r.id);
            m.setString(u"Vorname", QString::fromUtf8(r.vorname));
            m.setString(u"Nachname", QString::fromUtf8(r.nachname));
            m.setString(u"PLZ", QString::fromUtf8(r.plz));
            m.setString(u"Ort", QString::fromUtf8(r.ort));
            ASSERT_TRUE(m.post());
        }
        // Orders the member table by ID; the combo-box indices used below rely on that order.
        m.setIndexFieldNames(QStringLiteral("ID"));
    }

    // Runs body on the modal window that is active once the event loop turns.
    template<typename T> void onModal(QObject *context, const std::function<void(T *)> &body)
    {
        // body is copied into the timer lambda, so it outlives the call to onModal. Tying the
        // timer to context drops it if context is destroyed first. A failed ASSERT_NE skips body.
        QTimer::singleShot(0, context, [body]() {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            body(w);
        });
    }

    // Converts the PDF to text with an external program, waiting up to 60 s. It then splits the
    // text at the form feeds written between pages.
    static QStringList pdfPages(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        // Drops the empty piece after the last form feed, so the list size equals the page count.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
};

} // namespace

TEST_F(LettersProgramTest, AReceiptIsPrintedAndBookedAndALetterGoesToARangeOfMembers)
{
    SettingsStore settings(settingsPath());
    // Gives the booking window a stock account, so CBBestand can select Kasse.
    settings.setBestandskonten({QStringLiteral("Kasse")});
    auto p = initialisedStart(settings);
    addMembers(*p);
    TMainForm &main = *p->mainForm;
    for (const char *entry : {"Brief verfassen", "Serienbrief erstellen"})
        EXPECT_TRUE(main.action(QStringLiteral("E-Mail und Textverarbeitung"), QString::fromUtf8(entry))->isEnabled());

    // the receipt, saved as PDF, then the booking window on the prepared booking
    const QString receipt = m_home.filePath(QStringLiteral("quittung.pdf"));
    QString bookingTitle;
    // The receipt window is modal and opens from the trigger below, so its actions are queued
    // first. Inside it, the booking window's handler is queued before BAlsPdf is clicked, which
    // opens the booking window modally. fileAnswers gives the PDF save prompt its path.
    onModal<TSpendenF>(&main, [&](TSpendenF *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Spendenquittung drucken"));
        Drive::child<QComboBox>(w, "CBMitglied")->setCurrentText(QStringLiteral("5 -  Eva Klein"));
        Drive::type(Drive::child<QLineEdit>(w, "ESpendenbetrag"), QStringLiteral("250,00"));
        Drive::type(Drive::child<QLineEdit>(w, "EVereinName"), QStringLiteral("TSV Gildorf"));
        prompts.fileAnswers = {receipt};
        onModal<TBuchungF>(w, [&](TBuchungF *b) {
            bookingTitle = b->windowTitle();
            Drive::child<QComboBox>(b, "CBBestand")->setCurrentText(QStringLiteral("Kasse"));
            Drive::child<QPushButton>(b, "BSpeichern")->click();
            b->reject();
        });
        Drive::child<QPushButton>(w, "BAlsPdf")->click();
    });
    main.action(QStringLiteral("Mitglieder"), QStringLiteral("Spendenquittung erstellen"))->trigger();
    EXPECT_EQ(bookingTitle, QStringLiteral("Buchungen editieren"));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    const QStringList receiptPages = pdfPages(receipt);
    ASSERT_EQ(receiptPages.size(), 1);
    // The amount appears both in figures and in the written-out form the receipt prints.
    EXPECT_TRUE(receiptPages[0].contains(QStringLiteral("250,00 € (zwei*fuenf*null*Komma*null*null*)")));
    EXPECT_TRUE(receiptPages[0].contains(QStringLiteral("54321 Beispielheim")));
    Table &bookings = *p->dm->bookings();
    // Saving in the booking window leaves exactly one booking, filled from the receipt.
    ASSERT_EQ(bookings.recordCount(), 1);
    bookings.first();
    EXPECT_EQ(bookings.asString(u"Empfaenger/Absender"), QStringLiteral("Eva Klein"));
    EXPECT_EQ(bookings.asString(u"Kategorie"), QStringLiteral("Spenden"));
    EXPECT_EQ(bookings.asString(u"Bestandskonto"), QStringLiteral("Kasse"));
    EXPECT_EQ(bookings.asString(u"Betrag"), QStringLiteral("250,00"));
    // The club name typed in the receipt window ends up in the settings.
    EXPECT_EQ(settings.name(), QStringLiteral("TSV Gildorf"));

    // the letter: written, saved, reopened, printed for members 5 to 9
    const QString letterFile = m_home.filePath(QStringLiteral("einladung.rtf"));
    const QString letters = m_home.filePath(QStringLiteral("briefe.pdf"));
    // The letter editor opens from the Serienbrief trigger below. Placeholders are inserted
    // between plain text. The file is saved, cleared with fileNew and opened again from the same
    // path, so the printout comes from the reopened file.
    onModal<TTextNeuF>(&main, [&](TTextNeuF *editor) {
        editor->editor()->insertPlainText(QStringLiteral("Liebe(r) "));
        editor->insertField(QStringLiteral("Vorname"));
        editor->editor()->insertPlainText(QStringLiteral(" aus "));
        editor->insertField(QStringLiteral("Ort"));
        prompts.fileAnswers = {letterFile};
        EXPECT_TRUE(editor->fileSave());
        editor->fileNew();
        prompts.fileAnswers = {letterFile};
        EXPECT_TRUE(editor->fileOpen());
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("einladung.rtf"));
        // Queued before allLetters(), which opens the print dialog modally. Inside it, the
        // preview's handler is queued before BDrucken opens the preview.
        onModal<TTextDruckerDialogF>(editor, [&](TTextDruckerDialogF *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Serienbrief drucken"));
            Drive::child<QComboBox>(dialog, "CBVon")->setCurrentIndex(1); // 5 -  Eva Klein
            Drive::child<QComboBox>(dialog, "CBBis")->setCurrentIndex(3); // 9 -  Zoe Adler
            onModal<PrintPreview>(dialog, [&](PrintPreview *preview) {
                // Members 5 to 9 in ID order are 5, 7 and 9: one page each.
                EXPECT_EQ(preview->pageCount(), 3);
                prompts.fileAnswers = {letters};
                preview->findChild<QToolButton *>(QStringLiteral("BAlsPdf"))->click();
                preview->reject();
            });
            Drive::child<QPushButton>(dialog, "BDrucken")->click();
        });
        editor->allLetters();
        editor->reject();
    });
    main.action(QStringLiteral("E-Mail und Textverarbeitung"), QStringLiteral("Serienbrief erstellen"))->trigger();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(letterFile));
    const QStringList pages = pdfPages(letters);
    // One PDF page per member, with each placeholder filled from that member's record.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Liebe(r) Eva aus Beispielheim")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Liebe(r) Jörg aus München")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Liebe(r) Zoe aus Hamburg")));
}
