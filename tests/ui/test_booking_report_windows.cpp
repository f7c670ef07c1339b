// "Buchungen auswerten", "Jahresabschluss drucken" and the two previews,
// driven offscreen; the menu entries in the whole program.
#include "BookingRows.h"
#include "ClubFixture.h"
#include "Printers.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"
#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/YearEndSummary.h"
#include "core/Money.h"
#include "ui/DataGrid.h"
#include "ui/PrintPreview.h"
#include "ui/Program.h"
#include "ui/TBuchungenAuswertenF.h"
#include "ui/TDruckerDialogF1.h"
#include "ui/TMainForm.h"
#include "ui/TVorschauBuchungenF.h"
#include "ui/TVorschauJahresabschlussF.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using BookingAccounts::List;

constexpr qint64 cents(qint64 c)
{
    // Turns cents into the money unit at 100 per cent. cents(73456) is the 734,56 € that the
    // preview prints.
    return c * 100;
}

template<typename T> T *w(const QObject *in, const char *name)
{
    return Drive::child<T>(in, name);
}

QDialog *modal()
{
    // Returns null when no modal widget is open or when it is not a QDialog.
    return qobject_cast<QDialog *>(QApplication::activeModalWidget());
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // pdftotext with -layout writes the PDF's text to stdout ("-"). The wait allows up to 60
    // seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

void addSample(Table &t)
{
    // Amounts are in cents: 500,00 € rent and 12,34 € supplies as "A", 1.234,56 € dues as "E", and
    // a 50,00 € donation with an empty debit/credit mark.
    addBookings(t,
                {
                    {1, QDate(2022, 1, 10), "Vermieter", "Miete Januar", "A", 50000, "Miete", "Bank"},
                    {2, QDate(2022, 1, 15), "Müller's Laden", "Einkauf", "A", 1234, "Bürobedarf", "Kasse"},
                    {3, QDate(2022, 2, 1), "Anna", "Beitrag", "E", 123456, "Mitgliedsbeiträge", "Bank"},
                    {4, QDate(2022, 3, 3), "Spender", "Spende", "", 5000, "Spenden", "Kasse"},
                });
}

class BookingReportWindowTest : public ::testing::Test, protected ClubFiles
{
protected:
    // The fixed date of 2023-03-15 sets what the quarter and year buttons pick: the first quarter
    // and the year 2023.
    BookingReportWindowTest() : ClubFiles(QDateTime(QDate(2023, 3, 15), QTime(9, 0)))
    {
        // The category box lists the income accounts and then the expense accounts, in this stored
        // order.
        BookingAccounts::store(settings, List::Income,
                               {QStringLiteral("Mitgliedsbeiträge"), QStringLiteral("Spenden")});
        BookingAccounts::store(settings, List::Expense, {QStringLiteral("Miete"), QStringLiteral("Bürobedarf")});
        BookingAccounts::store(settings, List::Stock, {QStringLiteral("Kasse"), QStringLiteral("Bank")});
        addSample(bookings());
    }
    Table &bookings() { return *dm.ClientDataSet5; }
};

TEST_F(BookingReportWindowTest, EvaluationFiltersSumsAndLetsGo)
{
    TBuchungenAuswertenF window(dm, settings, prompts);
    // Before any filter has been applied, the print button is disabled.
    Drive::run(&window, [&]() { EXPECT_FALSE(w<QPushButton>(&window, "BDrucken")->isEnabled()); });
    int printed = 0;
    std::vector<int> seenByPrint;
    // These hooks replace printing and opening a booking, so the test sees the filtered view at
    // the moment of printing.
    window.printBookings = [&]() {
        ++printed;
        seenByPrint = viewNumbers(bookings());
    };
    int openedOn = 0;
    window.openBooking = [&]() { openedOn = bookings().asInteger(u"Buchungsnummer"); };
    bool ran = false;
    Drive::run(&window, [&]() {
        ran = true;
        auto *summe = w<QLabel>(&window, "LSumme");
        EXPECT_FALSE(summe->isVisible());
        EXPECT_TRUE(w<QRadioButton>(&window, "RBAlle")->isChecked());
        // With "Alle" checked, the dates span the first to the last booking.
        EXPECT_EQ(w<QDateEdit>(&window, "DTPVon")->date(), QDate(2022, 1, 10));
        EXPECT_EQ(w<QDateEdit>(&window, "DTPBis")->date(), QDate(2022, 3, 3));
        EXPECT_EQ(Drive::items(w<QComboBox>(&window, "EKategorie")),
                  (QStringList{QStringLiteral("Mitgliedsbeiträge"), QStringLiteral("Spenden"), QStringLiteral("Miete"),
                               QStringLiteral("Bürobedarf")}));
        EXPECT_EQ(Drive::items(w<QComboBox>(&window, "EBestandskonto")),
                  (QStringList{QStringLiteral("Kasse"), QStringLiteral("Bank")}));
        EXPECT_TRUE(w<QComboBox>(&window, "EKategorie")->currentText().isEmpty());
        auto *drucken = w<QPushButton>(&window, "BDrucken");

        Drive::type(w<QLineEdit>(&window, "EEmpfAbs"), QStringLiteral("Müller's Laden"));
        w<QPushButton>(&window, "BAnzeigen")->click();
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
        EXPECT_EQ(viewNumbers(bookings()), (std::vector<int>{2}));
        EXPECT_TRUE(summe->isVisible());
        // Only booking 2, an "A" booking, matches, so the sum is negative: −12,34 €.
        EXPECT_EQ(summe->text(), QStringLiteral("Summe: -12,34 €"));

        Drive::type(w<QLineEdit>(&window, "EEmpfAbs"), QString());
        // "mi*" is a case-insensitive wildcard that matches both Miete and Mitgliedsbeiträge:
        // 1.234,56 − 500,00 = 734,56 €.
        w<QComboBox>(&window, "EKategorie")->setEditText(QStringLiteral("mi*"));
        w<QPushButton>(&window, "BAnzeigen")->click();
        EXPECT_EQ(viewNumbers(bookings()), (std::vector<int>{1, 3}));
        EXPECT_EQ(summe->text(), QStringLiteral("Summe: 734,56 €"));

        // the period choices only set the dates
        w<QRadioButton>(&window, "RBQuartal")->click();
        EXPECT_EQ(w<QDateEdit>(&window, "DTPVon")->date(), QDate(2023, 1, 1));
        EXPECT_EQ(w<QDateEdit>(&window, "DTPBis")->date(), QDate(2023, 3, 31));
        // Choosing a period does not filter yet. The view changes only when "Anzeigen" is clicked.
        EXPECT_EQ(bookings().recordCount(), 2);
        w<QPushButton>(&window, "BAnzeigen")->click();
        // No booking falls in the first quarter of 2023, so the view is empty and the sum is 0,00
        // €.
        EXPECT_EQ(bookings().recordCount(), 0);
        EXPECT_EQ(summe->text(), QStringLiteral("Summe: 0,00 €"));
        w<QRadioButton>(&window, "RBAlle")->click();
        // Back to all dates with "mi*" still typed, so the view and the print show bookings 1 and
        // 3.
        w<QPushButton>(&window, "BAnzeigen")->click();

        EXPECT_TRUE(drucken->isEnabled());
        drucken->click();

        // a double click opens the booking window on the booking clicked
        auto *grid = w<DataGrid>(&window, "DBGrid1");
        // Row 1 of the view {1, 3} is booking 3. The click selects it and the double click opens
        // it.
        const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(openedOn, 3);

        w<QPushButton>(&window, "BAlleDaten")->click();
        // "Alle Daten" lifts the filter but leaves the sum label as it was. The next "Anzeigen"
        // filters again.
        EXPECT_FALSE(bookings().filtered());
        EXPECT_EQ(summe->text(), QStringLiteral("Summe: 734,56 €"));
        w<QPushButton>(&window, "BAnzeigen")->click();
        EXPECT_TRUE(bookings().filtered());
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(seenByPrint, (std::vector<int>{1, 3}));
    EXPECT_FALSE(bookings().filtered()) << "closing lets the filter go";
    EXPECT_EQ(bookings().recordCount(), 4);
}

TEST_F(BookingReportWindowTest, BookingPreviewPrintsTheNarrowedViewAndLetsItGo)
{
    // The filter is set outside the preview. The preview prints this narrowed view and then lifts
    // the filter.
    bookings().setFilterCaseInsensitive(true);
    ASSERT_TRUE(bookings().setFilter(QStringLiteral("Kategorie = 'mi*'")));
    bookings().setFiltered(true);
    const QString pdf = dir.filePath(QStringLiteral("buchungen.pdf"));
    QString title;
    qint64 balance = -1;
    int pages = 0;
    // A zero timer fires once open has entered the preview's modal loop, so the preview can be
    // read and closed from here.
    QTimer::singleShot(0, [&]() {
        auto *preview = dynamic_cast<TVorschauBuchungenF *>(modal());
        ASSERT_TRUE(preview);
        title = preview->windowTitle();
        balance = preview->layout().balance;
        pages = preview->pageCount();
        // Queues the file name that the save-as-PDF prompt will be given.
        prompts.fileAnswers.push_back(pdf);
        w<QToolButton>(preview, "BAlsPdf")->click();
        preview->reject();
    });
    TVorschauBuchungenF::open(dm, prompts, {QStringLiteral("Datum"), QStringLiteral("Betrag")},
                              QStringLiteral("Mieten"));
    EXPECT_EQ(title, QStringLiteral("Buchungen drucken"));
    EXPECT_EQ(balance, cents(73456));
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(bookings().filtered());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Mieten")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summe: 734,56 €"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Spende")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bürobedarf")));

    prompts.errors.clear();
    // An unknown column stops the preview with one error that names the column.
    TVorschauBuchungenF::open(dm, prompts, {QStringLiteral("Preis")}, QString());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("Preis")));
}

TEST_F(BookingReportWindowTest, YearEndDialogChoicesAndPreview)
{
    settings.setTitelBuchungenDruck(QStringLiteral("Kassenbericht"));
    // 123400 in the money unit is 12,34 €.
    Balances(settings).setBalance(QStringLiteral("Kasse"), 123400);
    TDruckerDialogF1 dialog(dm, settings, prompts);
    const QString pdf = dir.filePath(QStringLiteral("abschluss.pdf"));
    QString previewTitle;
    int pages = 0;
    bool ran = false;
    Drive::run(&dialog, [&]() {
        ran = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Jahresabschluss drucken"));
        EXPECT_EQ(w<QLineEdit>(&dialog, "ETitel")->text(), QStringLiteral("Kassenbericht"));
        EXPECT_TRUE(w<QLabel>(&dialog, "LDrucker")->text().startsWith(QStringLiteral("Drucker: ")));
        auto *sum = w<QCheckBox>(&dialog, "CBKategorie");
        auto *monthly = w<QRadioButton>(&dialog, "RBmonatsweise");
        auto *yearly = w<QRadioButton>(&dialog, "RBjahresweise");
        EXPECT_TRUE(sum->isChecked());
        EXPECT_TRUE(yearly->isChecked());
        EXPECT_EQ(w<QDateEdit>(&dialog, "DTPVon")->date(), QDate(2022, 1, 10));
        EXPECT_EQ(w<QDateEdit>(&dialog, "DTPBis")->date(), QDate(2022, 3, 3));
        sum->setChecked(false);
        // Monthly blocks are only offered while the category sums are turned on.
        EXPECT_FALSE(monthly->isEnabled());
        sum->setChecked(true);
        EXPECT_TRUE(monthly->isEnabled());
        monthly->setChecked(true);
        w<QRadioButton>(&dialog, "RBJahr")->click();
        // "Jahr" sets the start to 1 January of the fixed date's year.
        EXPECT_EQ(w<QDateEdit>(&dialog, "DTPVon")->date(), QDate(2023, 1, 1));
        w<QRadioButton>(&dialog, "RBAlle")->click();
        EXPECT_EQ(w<QDateEdit>(&dialog, "DTPVon")->date(), QDate(2022, 1, 10));
        w<QLineEdit>(&dialog, "ETitel")->setText(QStringLiteral("Bericht 2022"));

        const YearEndSummary::Statement s = dialog.statement();
        // Monthly blocks for January to March 2022, with the second labelled "2 / 2022".
        ASSERT_EQ(s.blocks.size(), 3u);
        EXPECT_EQ(s.blocks[1].label, QStringLiteral("2 / 2022"));

        QTimer::singleShot(0, [&]() {
            auto *preview = dynamic_cast<TVorschauJahresabschlussF *>(modal());
            ASSERT_TRUE(preview);
            previewTitle = preview->windowTitle();
            pages = preview->pageCount();
            prompts.fileAnswers.push_back(pdf);
            w<QToolButton>(preview, "BAlsPdf")->click();
            preview->reject();
        });
        w<QPushButton>(&dialog, "BVorschau")->click();
        EXPECT_FALSE(dialog.isVisible()) << "the dialog closes after the preview";
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(previewTitle, QStringLiteral("Vorschau des Jahresabschlusses"));
    EXPECT_EQ(pages, 1);
    // only the booking list's preview stores the title
    EXPECT_EQ(settings.titelBuchungenDruck(), QStringLiteral("Kassenbericht"));
    const QString text = pdfText(pdf);
    for (const char *s :
         {"Bericht 2022", "Monatsabschluss 1 / 2022", "Monatsabschluss 2 / 2022", "Monatsabschluss 3 / 2022",
          "Summe Einnahmen: 1.234,56 €", "Summe Ausgaben: -512,34 €", "Saldo Kasse: 12,34 €", "Saldo Bank: 0,00 €"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// --- in the whole program ------------------------------------------------------------

class BookingReportsInProgramTest : public ProgramFixture
{
};

TEST_F(BookingReportsInProgramTest, MenuAndToolBarOpenTheReports)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    // The sample bookings go into the program's own booking table.
    addSample(*p->dm->ClientDataSet5);
    settings.setTitelBuchungenDruck(QStringLiteral("Gespeichert"));
    const struct
    {
        const char *menu, *entry, *title;
    } entries[] = {
        {"Buchungen", "Auswerten", "Buchungen auswerten"},
        {"Drucken", "Buchungsdaten", "Buchungsdaten drucken"},
        {"Drucken", "Jahresabschluss", "Jahresabschluss drucken"},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        QAction *a = p->mainForm->action(QString::fromUtf8(e.menu), QString::fromUtf8(e.entry));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled());
        // Each menu entry has a toolbar action whose object name is "Werkzeug/" followed by the
        // menu and the entry.
        auto *tool = p->mainForm->findChild<QAction *>(QStringLiteral("Werkzeug/") + QString::fromUtf8(e.menu) +
                                                       QLatin1Char('/') + QString::fromUtf8(e.entry));
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->isEnabled());
        QString seen;
        // The timer fires once trigger has opened the modal window. It reads the title and closes
        // the window so the loop moves on.
        QTimer::singleShot(0, [&]() {
            QDialog *window = modal();
            ASSERT_TRUE(window);
            seen = window->windowTitle();
            window->reject();
        });
        tool->trigger();
        EXPECT_EQ(seen, QString::fromUtf8(e.title));
    }

    // from the menu the print dialog offers to narrow the bookings first
    QString narrowedIn;
    // The outer timer reaches the print dialog. The inner one, armed before "BEingrenzen" is
    // clicked, reaches the evaluation that the click opens on top.
    QTimer::singleShot(0, [&]() {
        QDialog *dialog = modal();
        ASSERT_TRUE(dialog);
        QTimer::singleShot(0, [&]() {
            QDialog *evaluation = modal();
            ASSERT_TRUE(evaluation);
            narrowedIn = evaluation->windowTitle();
            evaluation->reject();
        });
        w<QPushButton>(dialog, "BEingrenzen")->click();
    });
    p->mainForm->action(QStringLiteral("Drucken"), QStringLiteral("Buchungsdaten"))->trigger();
    EXPECT_EQ(narrowedIn, QStringLiteral("Buchungen auswerten"));

    // the evaluation's "Drucken" goes through the print dialog in booking mode
    // to the narrowed bookings under the title typed there
    qint64 balance = -1;
    QTimer::singleShot(0, [&]() {
        QDialog *evaluation = modal();
        ASSERT_TRUE(evaluation);
        // Narrowing to "Miete" leaves only booking 1.
        w<QComboBox>(evaluation, "EKategorie")->setEditText(QStringLiteral("Miete"));
        w<QPushButton>(evaluation, "BAnzeigen")->click();
        QTimer::singleShot(0, [&]() {
            QDialog *dialog = modal();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Buchungsdaten drucken"));
            // Opened from the evaluation, the print dialog does not offer to narrow again.
            EXPECT_FALSE(w<QPushButton>(dialog, "BEingrenzen")->isVisible());
            w<QLineEdit>(dialog, "ETitel")->setText(QStringLiteral("Miete 2022"));
            QTimer::singleShot(0, [&]() {
                auto *preview = dynamic_cast<TVorschauBuchungenF *>(modal());
                ASSERT_TRUE(preview);
                balance = preview->layout().balance;
                preview->reject();
            });
            w<QPushButton>(dialog, "BVorschau")->click();
        });
        w<QPushButton>(evaluation, "BDrucken")->click();
        // The evaluation is closed only after the print dialog and the preview inside it have
        // returned.
        evaluation->reject();
    });
    p->mainForm->action(QStringLiteral("Buchungen"), QStringLiteral("Auswerten"))->trigger();
    // Booking 1 is a 500,00 € "A" booking, so the preview's balance is −cents(50000).
    EXPECT_EQ(balance, -cents(50000));
    // The title typed in the print dialog is stored, unlike the year-end dialog's title.
    EXPECT_EQ(settings.titelBuchungenDruck(), QStringLiteral("Miete 2022"));
    EXPECT_FALSE(p->dm->ClientDataSet5->filtered());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
}

} // namespace
