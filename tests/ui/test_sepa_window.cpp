// The window "Datenträgeraustausch" driven as the treasurer uses it.
#include "ClubFixture.h"
#include "Printers.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "sepa/BankArithmetic.h"
#include "ui/DataGrid.h"
#include "ui/Program.h"
#include "ui/TMainForm.h"
#include "ui/TableModel.h"
#include "ui/TdtausF.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the window TdtausF as a modal dialog: each test queues its checks on a zero-delay timer,
// runs them inside window.exec(), then closes it with reject(). The fixture fixes the clock at 10
// May 2023 and sets a quarterly payment period. It adds three members in one fee class, but only 2
// and 4 are flagged, so the grid shows two rows sorted by ID. The tests cover fields filled from
// the settings, writing the pain.008 file, booking the quarter into ClientDataBetrag2, refused
// runs, grid edits, and the path from the main menu to a schema-checked file.
template<class W> W *w(QWidget *parent, const char *name)
{
    return parent->findChild<W *>(QString::fromLatin1(name));
}

class SepaWindowTest : public ::testing::Test, protected ClubData
{
protected:
    SepaWindowTest() : ClubData(QDateTime(QDate(2023, 5, 10), QTime(14, 5, 9)))
    {
        Table &c = *dm.DataSetBeitragsklassen;
        EXPECT_TRUE(c.append());
        c.setString(u"Name", QStringLiteral("Gold"));
        // 12,50 per member in ten-thousandths of the unit; the two flagged members make the 25,00
        // in the success message.
        c.setMoney(u"Beitrag", 125000);
        EXPECT_TRUE(c.post());
        for (int id : {4, 2, 9}) {
            Table &m = *dm.ClientDataSet1;
            EXPECT_TRUE(m.insert());
            m.setInteger(u"ID", id);
            m.setString(u"Nachname", QStringLiteral("Mitglied %1").arg(id));
            m.setString(u"Kontoinhaber", QStringLiteral("Inhaber %1").arg(id));
            m.setString(u"IBAN", BerechneIBAN(QString::number(700 + id), 37040044));
            m.setString(u"BIC", QStringLiteral("COBADEFFXXX"));
            m.setString(u"Mandatsreferenz", QStringLiteral("M%1").arg(id));
            m.setString(u"Betrag", QStringLiteral("Gold"));
            // Member 9 is not flagged, so the window's filter leaves it out: 2 grid rows and no
            // <MndtId>M9</MndtId> in the file.
            m.setBool(u"DTAUS", id != 9);
            EXPECT_TRUE(m.post());
        }
        dm.ClientDataSet1->setIndexFieldNames(QStringLiteral("ID"));
        settings.setIban(QStringLiteral("DE02120300000000202051"));
        settings.setKontoinhaber(QStringLiteral("TSV Gildorf"));
        settings.setDebtorID(QStringLiteral("DE98ZZZ09999999999"));
        settings.setVerwendungszweck(QStringLiteral("Beitrag"));
        // Quarterly mode makes the period combo list four quarters, and bookings record a Quartal.
        settings.setZahlungszeitraum(PaymentPeriods::Quarterly);
    }

    // Runs the check while the window is open, then closes it.
    void whileOpen(TdtausF &window, const std::function<void()> &check)
    {
        bool ran = false;
        // Fires once window.exec() below has shown the dialog, so check() sees it open; reject()
        // then ends exec(), and ran catches a timer that never fired.
        QTimer::singleShot(0, &window, [&]() {
            check();
            ran = true;
            window.reject();
        });
        window.exec();
        EXPECT_TRUE(ran);
    }
};

} // namespace

TEST_F(SepaWindowTest, OpensOnTheSettingsAndTheFlaggedMembers)
{
    TdtausF window(dm, settings, prompts);
    whileOpen(window, [&]() {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Datenträgeraustausch"));
        EXPECT_EQ(w<QLineEdit>(&window, "EIBAN")->text(), QStringLiteral("DE02120300000000202051"));
        EXPECT_EQ(w<QLineEdit>(&window, "EKontoinhaber")->text(), QStringLiteral("TSV Gildorf"));
        EXPECT_EQ(w<QLineEdit>(&window, "EGlaeubigerID")->text(), QStringLiteral("DE98ZZZ09999999999"));
        EXPECT_EQ(w<QLineEdit>(&window, "EVerwendungszweck")->text(), QStringLiteral("Beitrag"));
        EXPECT_EQ(w<QDateEdit>(&window, "DTPAusfuehrung")->date(), QDate(2023, 5, 10));
        // first use: IBAN only, the BIC hidden, the current format
        auto *ibanOnly = w<QCheckBox>(&window, "CBIBANOnly");
        EXPECT_EQ(ibanOnly->text(), QStringLiteral("Nur nationale Zahlungen, keine Angabe BIC"));
        EXPECT_TRUE(ibanOnly->isChecked());
        EXPECT_FALSE(w<QLineEdit>(&window, "EBIC")->isVisible());
        EXPECT_FALSE(w<QLabel>(&window, "LBIC")->isVisible());
        ibanOnly->click();
        EXPECT_TRUE(w<QLineEdit>(&window, "EBIC")->isVisible());
        EXPECT_TRUE(w<QLabel>(&window, "LBIC")->isVisible());
        EXPECT_EQ(window.creditorData().format, Pain008::Format::V08);

        auto *years = w<QComboBox>(&window, "CBJahr");
        // 11 years: 2018 to 2028, five on either side of the fixture's 2023.
        ASSERT_EQ(years->count(), 11);
        EXPECT_EQ(years->itemText(0), QStringLiteral("2018"));
        EXPECT_EQ(years->itemText(10), QStringLiteral("2028"));
        EXPECT_EQ(years->currentText(), QStringLiteral("2023"));
        EXPECT_EQ(w<QLabel>(&window, "LMonatQuartal")->text(), QStringLiteral("Quartal"));
        EXPECT_EQ(w<QComboBox>(&window, "CBMonatQuartal")->count(), 4);
        EXPECT_EQ(w<QComboBox>(&window, "CBMonatQuartal")->currentText(),
                  QStringLiteral("2")); // the stored mode, today's quarter
        EXPECT_EQ(w<QCheckBox>(&window, "CBBuchen")->text(), QStringLiteral("Bei allen Mitgliedern für Jahr"));
        EXPECT_EQ(w<QPushButton>(&window, "BHilfe")->toolTip(), QStringLiteral("Hile aufrufen"));

        EXPECT_TRUE(dm.ClientDataSet1->filtered());
        // Members 2 and 4 only; member 9 is filtered out, and closing the window removes the
        // filter again.
        EXPECT_EQ(window.grid()->model()->rowCount(), 2);
        EXPECT_EQ(window.grid()->model()->columnCount(), 7);
    });
    EXPECT_FALSE(dm.ClientDataSet1->filtered());
    EXPECT_FALSE(settings.ibanOnly()); // written back on closing
}

TEST_F(SepaWindowTest, DateiErstellenWritesTheFileAndRecordsTheQuarter)
{
    const QString target = dir.filePath(QStringLiteral("einzug"));
    // Answer to the file question of BZieldatei; the window adds the .xml suffix and native
    // separators.
    prompts.fileAnswers.push_back(target);
    TdtausF window(dm, settings, prompts);
    whileOpen(window, [&]() {
        w<QPushButton>(&window, "BZieldatei")->click();
        EXPECT_EQ(w<QLineEdit>(&window, "EZieldatei")->text(),
                  QDir::toNativeSeparators(target + QStringLiteral(".xml")));
        w<QCheckBox>(&window, "CBBuchen")->setChecked(true);
        // Index 1 is quarter 2, which the booked rows below record.
        w<QComboBox>(&window, "CBMonatQuartal")->setCurrentIndex(1);
        auto *format = w<QComboBox>(&window, "CBFormat");
        // Selects the entry by its item data, the enum value, not by its text.
        format->setCurrentIndex(format->findData(int(Pain008::Format::V02)));
        w<QPushButton>(&window, "BDateiErstellen")->click();
    });
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
    ASSERT_EQ(prompts.informations.size(), 1);
    // 2 × 12,50 = 25,00 for members 2 and 4; the text uses \n\r as its line break.
    EXPECT_EQ(prompts.informations[0],
              QStringLiteral("Sepa-Datei wurde mit 2 Buchungen und einer Summe \n\rvon 25,00€ nach ") +
                  QDir::toNativeSeparators(target + QStringLiteral(".xml")) + QStringLiteral(" geschrieben"));
    QFile f(target + QStringLiteral(".xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_TRUE(file.contains("pain.008.001.02"));
    EXPECT_TRUE(file.contains("<MndtId>M2</MndtId>"));
    EXPECT_FALSE(file.contains("<MndtId>M9</MndtId>"));
    // One booking per collected member, each for quarter 2 of 2023.
    EXPECT_EQ(dm.ClientDataBetrag2->storedRowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const int s = dm.ClientDataBetrag2->storedSlot(i);
        EXPECT_EQ(dm.ClientDataBetrag2->number(s, dm.ClientDataBetrag2->fieldIndex(u"Quartal")), 2);
        EXPECT_EQ(dm.ClientDataBetrag2->number(s, dm.ClientDataBetrag2->fieldIndex(u"Jahr")), 2023);
    }
    EXPECT_EQ(window.lastRun().count, 2);
    // Built from the fixture clock 2023-05-10 14:05:09.
    EXPECT_EQ(window.lastRun().messageId, QStringLiteral("10-05-23-14:05:09"));
    // The target and the chosen format are stored in the settings after the run.
    EXPECT_EQ(settings.zieldatei(), QDir::toNativeSeparators(target + QStringLiteral(".xml")));
    EXPECT_EQ(settings.sepaFormat(), QStringLiteral("pain.008.001.02"));
}

TEST_F(SepaWindowTest, TheMemberAtFaultBecomesCurrentAndNothingIsBooked)
{
    Table &m = *dm.ClientDataSet1;
    // Member 4 loses its mandate reference, which the run has to reject.
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(4)}));
    ASSERT_TRUE(m.edit());
    m.clearField(u"Mandatsreferenz");
    ASSERT_TRUE(m.post());
    settings.setZieldatei(dir.filePath(QStringLiteral("einzug.xml")));
    TdtausF window(dm, settings, prompts);
    whileOpen(window, [&]() {
        // Starts on member 2, so the test can see the cursor move to the member at fault.
        m.first(); // member 2
        w<QCheckBox>(&window, "CBBuchen")->setChecked(true);
        w<QComboBox>(&window, "CBMonatQuartal")->setCurrentIndex(0);
        w<QPushButton>(&window, "BDateiErstellen")->click();
        EXPECT_EQ(m.asInteger(u"ID"), 4);
        // The grid's current row follows the table cursor.
        EXPECT_EQ(window.grid()->currentIndex().row(), m.recNo());
    });
    // This failure comes as an information, not an error, and stops the run before any file or
    // booking.
    EXPECT_EQ(prompts.informations,
              QStringList({QStringLiteral("Keine Mandatsreferenz bei Mitglied Nummer 4 angegeben.\n\r\n\r"
                                          "SEPA-Datei kann nicht erstellt werden.")}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("einzug.xml"))));
    EXPECT_EQ(dm.ClientDataBetrag2->storedRowCount(), 0);
}

TEST_F(SepaWindowTest, AnEmptyZieldateiIsAnErrorAndBooksNothing)
{
    TdtausF window(dm, settings, prompts);
    whileOpen(window, [&]() {
        w<QLineEdit>(&window, "EZieldatei")->clear();
        w<QCheckBox>(&window, "CBBuchen")->setChecked(true);
        w<QComboBox>(&window, "CBMonatQuartal")->setCurrentIndex(2);
        w<QPushButton>(&window, "BDateiErstellen")->click();
    });
    // No success message and one error: the empty target stops the run after the member checks
    // passed.
    EXPECT_TRUE(prompts.informations.isEmpty());
    EXPECT_EQ(
        prompts.errors,
        QStringList({QStringLiteral("Keine Zieldatei angegeben.\n\r\n\rSEPA-Datei kann nicht erstellt werden.")}));
    EXPECT_EQ(dm.ClientDataBetrag2->storedRowCount(), 0);
    EXPECT_TRUE(window.lastRun().checked); // the checks passed: kept for the accompanying sheet
}

TEST_F(SepaWindowTest, GridCellsEditTheMemberRecords)
{
    TdtausF window(dm, settings, prompts);
    whileOpen(window, [&]() {
        QAbstractItemModel *model = window.grid()->model();
        // Row 1 is member 4, since rows are sorted by ID (2, 4); column 5 is the IBAN.
        const QModelIndex iban = model->index(1, 5); // member 4
        ASSERT_TRUE(model->flags(iban) & Qt::ItemIsEditable);
        EXPECT_FALSE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable); // the number stays
        EXPECT_TRUE(model->setData(iban, QStringLiteral("DE89370400440532013000")));
        QCoreApplication::processEvents(); // stored after the cell editor closed
        EXPECT_EQ(model->data(iban, Qt::DisplayRole).toString(), QStringLiteral("DE89370400440532013000"));
        // Column 6 is the BIC; 16 characters are refused with an error, and the old BIC stays, as
        // checked after closing.
        model->setData(model->index(1, 6), QStringLiteral("ABCDEFGHIJKLMNOP"));
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts.errors.size(), 1);
        EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("zu lang"))) << prompts.errors[0].toStdString();
    });
    Table &m = *dm.ClientDataSet1;
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(4)}));
    EXPECT_EQ(m.asString(u"IBAN"), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(m.asString(u"BIC"), QStringLiteral("COBADEFFXXX"));
}

// The treasurer's way through the program: menu entry, creditor data typed,
// "Datei erstellen"; the file is accepted by the German banks' schema and the
// quarter is recorded as paid.
TEST(SepaInTheProgram, TheMenuEntryOpensTheWindowAndTheRunWritesAValidFile)
{
    // Points XDG_DATA_HOME at a temporary folder, so the program's data files land there; Restore
    // sets the old value back when the test returns, also through a failed ASSERT.
    QTemporaryDir home;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    struct Restore
    {
        QByteArray value;
        ~Restore() { qputenv("XDG_DATA_HOME", value); }
    } restore{oldData};

    ScriptedPrompts prompts;
    SettingsStore settings(home.filePath(QStringLiteral("einstellungen.reg")));
    settings.setZahlungszeitraum(PaymentPeriods::Quarterly);
    {
        Program first(settings, prompts); // creates the tables and asks for a restart
        first.mainForm->show();
        QCoreApplication::processEvents();
        QString error;
        ASSERT_TRUE(first.finish(&error)) << error.toStdString();
    }
    Program p(settings, prompts);
    p.mainForm->show();
    QCoreApplication::processEvents();
    // The second start opens normally rather than asking to end.
    ASSERT_FALSE(p.mainForm->endRequested());
    // The bank code file exists in the data folder.
    EXPECT_TRUE(QFile::exists(QDir(p.dm->dataFolder()).filePath(QStringLiteral("blz.asc"))));
    Table &classes = *p.dm->DataSetBeitragsklassen;
    ASSERT_TRUE(classes.append());
    classes.setString(u"Name", QStringLiteral("Erwachsene"));
    classes.setMoney(u"Beitrag", 360000);
    ASSERT_TRUE(classes.post());
    QString error;
    ASSERT_TRUE(Datapacket::save(classes, &error)) << error.toStdString();
    Table &m = *p.dm->ClientDataSet1;
    ASSERT_TRUE(m.append());
    m.setString(u"Vorname", QStringLiteral("Jürgen"));
    m.setString(u"Nachname", QStringLiteral("Groß"));
    m.setString(u"Kontoinhaber", QStringLiteral("Jürgen Groß"));
    m.setString(u"IBAN", QStringLiteral("DE89370400440532013000"));
    m.setString(u"BIC", QStringLiteral("COBADEFFXXX"));
    m.setString(u"Mandatsreferenz", QStringLiteral("GR-0001"));
    m.setString(u"Betrag", QStringLiteral("Erwachsene"));
    m.setBool(u"DTAUS", true);
    ASSERT_TRUE(m.post());
    // The ID is read after post(); isPaid below checks the bookings under it.
    const int id = m.asInteger(u"ID");

    const QString target = home.filePath(QStringLiteral("sepa-q2.xml"));
    bool ran = false;
    // No context object: the timer fires from the event loop that the menu action runs while the
    // window is modal, found through activeModalWidget().
    QTimer::singleShot(0, [&]() {
        auto *window = qobject_cast<TdtausF *>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        ran = true;
        w<QLineEdit>(window, "EIBAN")->setText(QStringLiteral("DE02120300000000202051"));
        w<QLineEdit>(window, "EKontoinhaber")->setText(QStringLiteral("Schützenverein Gildorf e.V."));
        w<QLineEdit>(window, "EGlaeubigerID")->setText(QStringLiteral("DE98ZZZ09999999999"));
        w<QLineEdit>(window, "EVerwendungszweck")->setText(QStringLiteral("Beitrag 2. Quartal"));
        w<QLineEdit>(window, "EZieldatei")->setText(target);
        w<QCheckBox>(window, "CBIBANOnly")->setChecked(false);
        w<QLineEdit>(window, "EBIC")->setText(QStringLiteral("BYLADEM1001"));
        // Books quarter 2 of 2025 rather than the current period, which isPaid checks below.
        w<QComboBox>(window, "CBJahr")->setCurrentText(QStringLiteral("2025"));
        w<QComboBox>(window, "CBMonatQuartal")->setCurrentText(QStringLiteral("2"));
        w<QCheckBox>(window, "CBBuchen")->setChecked(true);
        w<QPushButton>(window, "BDateiErstellen")->click();
        window->reject();
    });
    // Triggering the menu entry opens the window; it returns after the timer has closed it.
    p.mainForm->action(QStringLiteral("Buchungen"), QStringLiteral("Sepa erstellen"))->trigger();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
    ASSERT_FALSE(prompts.informations.isEmpty());
    EXPECT_TRUE(prompts.informations.last().startsWith(
        QStringLiteral("Sepa-Datei wurde mit 1 Buchungen und einer Summe \n\rvon 36,00€")))
        << prompts.informations.last().toStdString();
    // Closing the window removed the member filter and saved the typed account holder into the
    // settings.
    EXPECT_FALSE(m.filtered());
    EXPECT_EQ(settings.kontoinhaber(), QStringLiteral("Schützenverein Gildorf e.V."));
    const Table &paid = *p.dm->ClientDataBetrag2;
    ASSERT_EQ(paid.storedRowCount(), 1);
    EXPECT_TRUE(PaymentPeriods::isPaid(paid, id, 2025, 2, PaymentPeriods::Quarterly));

    const QString xsd = QStringLiteral(GILDORA_SHARED_DIR "/xsd/pain.008.001.08_GBIC_5.xsd");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Without xmllint or the schema file, the test is skipped after the program checks above have
    // run.
    if (!QFileInfo::exists(xsd) || xmllint.isEmpty())
        GTEST_SKIP() << "xmllint or the schema folder is missing";
    QProcess lint;
    // --noout prints only problems; exit code 0 means the file matches the schema.
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, target});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    ASSERT_TRUE(p.finish(&error)) << error.toStdString();
}
