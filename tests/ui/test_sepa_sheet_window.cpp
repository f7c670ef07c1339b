// "Beiblatt drucken" of the window "Datenträgeraustausch": the sheet for the
// bank in the print preview, saved as a PDF.
#include "ClubFixture.h"
#include "Printers.h"
#include "sepa/BankArithmetic.h"
#include "ui/PrintPreview.h"
#include "ui/TdtausF.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Checks that the bank's accompanying sheet from "Beiblatt drucken" in the window TdtausF always
// reflects the last file actually written. The fixture fixes the clock and puts two flagged
// members in one fee class. Each test drives the modal window from a zero-delay timer, runs "Datei
// erstellen", then opens the print preview. The preview's "BAlsPdf" button saves the page to the
// path queued in prompts.fileAnswers. pdfText turns that PDF into text, so the tests can match the
// date, file name, count, sum and message id.
class SepaSheetWindowTest : public ::testing::Test, protected ClubData
{
protected:
    SepaSheetWindowTest() : ClubData(QDateTime(QDate(2023, 5, 10), QTime(14, 5, 9)))
    {
        Table &c = *dm.DataSetBeitragsklassen;
        EXPECT_TRUE(c.append());
        c.setString(u"Name", QStringLiteral("Gold"));
        // Both members pay this class, so the sheet's sum is 2 × 617,25 = 1234,50; the money value
        // is in ten-thousandths of the unit.
        c.setMoney(u"Beitrag", 6172500); // 617,25
        EXPECT_TRUE(c.post());
        // Inserted out of order (4 before 2); the ID index set below sorts them, and both have
        // DTAUS set, so both are in every run.
        for (int id : {4, 2}) {
            Table &m = *dm.ClientDataSet1;
            EXPECT_TRUE(m.insert());
            m.setInteger(u"ID", id);
            m.setString(u"Nachname", QStringLiteral("Mitglied %1").arg(id));
            m.setString(u"Kontoinhaber", QStringLiteral("Inhaber %1").arg(id));
            // Each member gets its own IBAN from BerechneIBAN, built from account 704 or 702 and
            // the same bank code.
            m.setString(u"IBAN", BerechneIBAN(QString::number(700 + id), 37040044));
            m.setString(u"BIC", QStringLiteral("COBADEFFXXX"));
            m.setString(u"Mandatsreferenz", QStringLiteral("M%1").arg(id));
            // Betrag holds the fee class name, which links the member to "Gold" and its amount.
            m.setString(u"Betrag", QStringLiteral("Gold"));
            m.setBool(u"DTAUS", true);
            EXPECT_TRUE(m.post());
        }
        dm.ClientDataSet1->setIndexFieldNames(QStringLiteral("ID"));
        settings.setIban(QStringLiteral("DE02120300000000202051"));
        settings.setKontoinhaber(QStringLiteral("TSV Gildorf"));
        settings.setDebtorID(QStringLiteral("DE98ZZZ09999999999"));
        settings.setVerwendungszweck(QStringLiteral("Beitrag"));
    }

    // "Beiblatt drucken" while the window is open: the preview saves its page as a PDF and closes.
    void printSheet(TdtausF &window, const QString &pdf)
    {
        // Queued before the click because the click does not return while the preview is open; the
        // timer fires from the event loop running then.
        QTimer::singleShot(0, &window, [&window, this, pdf]() {
            auto *preview = window.findChild<PrintPreview *>();
            ASSERT_NE(preview, nullptr);
            // The answer to the file question that BAlsPdf asks; it has to be queued before that
            // button is clicked.
            prompts.fileAnswers.push_back(pdf);
            preview->findChild<QToolButton *>(QStringLiteral("BAlsPdf"))->click();
            // Closing the preview lets the BBeiblatt click below return to the caller.
            preview->reject();
        });
        window.findChild<QPushButton *>(QStringLiteral("BBeiblatt"))->click();
    }
};

QString pdfText(const QString &pdf)
{
    QProcess p;
    // -layout keeps each label and its value on one line, which the \s+ patterns in the tests rely
    // on; "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(SepaSheetWindowTest, BeiblattDruckenAfterARunShowsTheSheetInThePreview)
{
    const QString sheetPdf = dir.filePath(QStringLiteral("beiblatt.pdf"));
    TdtausF window(dm, settings, prompts);
    bool ran = false;
    bool previewSeen = false;
    QTimer::singleShot(0, &window, [&]() {
        auto *sheet = window.findChild<QPushButton *>(QStringLiteral("BBeiblatt"));
        auto *run = window.findChild<QPushButton *>(QStringLiteral("BDateiErstellen"));
        auto *target = window.findChild<QLineEdit *>(QStringLiteral("EZieldatei"));
        ASSERT_TRUE(sheet && run && target);
        EXPECT_EQ(sheet->text(), QStringLiteral("Beiblatt drucken"));
        // No run has happened yet, so there is nothing for a sheet to accompany.
        EXPECT_FALSE(sheet->isEnabled());

        // a run refused (no target file) writes nothing to accompany
        target->clear();
        run->click();
        EXPECT_EQ(prompts.errors.size(), 1);
        EXPECT_FALSE(sheet->isEnabled());

        target->setText(dir.filePath(QStringLiteral("einzug.xml")));
        run->click();
        ASSERT_EQ(prompts.informations.size(), 1) << prompts.errors.join(u'|').toStdString();
        // Only a successful run enables the sheet button.
        EXPECT_TRUE(sheet->isEnabled());

        // Queued before sheet->click() for the same reason as in printSheet: the click shows the
        // preview and only returns once it is closed.
        QTimer::singleShot(0, &window, [&]() {
            auto *preview = window.findChild<PrintPreview *>();
            ASSERT_NE(preview, nullptr);
            EXPECT_TRUE(preview->isVisible());
            EXPECT_EQ(preview->page(), 1);
            EXPECT_EQ(preview->pageCount(), 1);
            auto *label = preview->findChild<QLabel *>(QStringLiteral("LSeite"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QStringLiteral("Seite 1 von 1"));
            // the sheet is drawn: dark pixels on the page shown
            const QImage &page = preview->pageImage();
            // Counts pixels with gray below 128; more than 100 shows that something was drawn on
            // the page rather than left blank.
            int dark = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    dark += qGray(page.pixel(x, y)) < 128;
            EXPECT_GT(dark, 100);
            prompts.fileAnswers.push_back(sheetPdf);
            preview->findChild<QToolButton *>(QStringLiteral("BAlsPdf"))->click();
            previewSeen = true;
            preview->reject();
        });
        sheet->click();
        ran = true;
        // Ends window.exec() below once the preview has closed and the click has returned.
        window.reject();
    });
    window.exec();
    EXPECT_TRUE(ran);
    ASSERT_TRUE(previewSeen);
    ASSERT_TRUE(QFileInfo::exists(sheetPdf)) << prompts.errors.join(u'|').toStdString();
    const QString text = pdfText(sheetPdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Begleitzettel vom 10.05.2023"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("einzug.xml")));
    // 2 members, and a sum of 1234,50 = 2 × 617,25 from the fixture.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Anzahl Datensätze:\\s+2\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Summe Datensätze:\\s+1234,50\\n"))));
    EXPECT_TRUE(text.contains(QStringLiteral("TSV Gildorf")));
    EXPECT_TRUE(text.contains(QStringLiteral("DE02120300000000202051")));
}

TEST_F(SepaSheetWindowTest, TheSheetKeepsTheLastFileWrittenWhenALaterRunCannotWrite)
{
    const QString sheetPdf = dir.filePath(QStringLiteral("beiblatt.pdf"));
    TdtausF window(dm, settings, prompts);
    QTimer::singleShot(0, &window, [&]() {
        auto *run = window.findChild<QPushButton *>(QStringLiteral("BDateiErstellen"));
        auto *target = window.findChild<QLineEdit *>(QStringLiteral("EZieldatei"));
        target->setText(dir.filePath(QStringLiteral("einzug.xml")));
        run->click();
        ASSERT_EQ(prompts.informations.size(), 1) << prompts.errors.join(u'|').toStdString();

        // a later run passes the checks with other amounts but its folder is missing
        clock.set(QDateTime(QDate(2023, 5, 10), QTime(15, 0, 0)));
        Table &c = *dm.DataSetBeitragsklassen;
        ASSERT_TRUE(c.locate(QStringLiteral("Name"), {Value::text(QStringLiteral("Gold"))}));
        ASSERT_TRUE(c.edit());
        // 700,00 per member, so this run would total 1400,00, which the sheet must not show.
        c.setMoney(u"Beitrag", 7000000);
        ASSERT_TRUE(c.post());
        target->setText(dir.filePath(QStringLiteral("fehlt/einzug.xml")));
        run->click();
        ASSERT_EQ(prompts.errors.size(), 1);
        // The failed write leaves the button enabled, still holding the first run's data.
        EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("BBeiblatt"))->isEnabled());
        printSheet(window, sheetPdf);
        window.reject();
    });
    window.exec();
    ASSERT_TRUE(QFileInfo::exists(sheetPdf)) << prompts.errors.join(u'|').toStdString();
    const QString text = pdfText(sheetPdf);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Summe Datensätze:\\s+1234,50\\n"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10-05-23-14:05:09")));
    EXPECT_FALSE(text.contains(QStringLiteral("1400,00")));
}
