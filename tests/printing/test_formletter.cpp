// Form letters: placeholders filled in per member, the member range of the
// dialog "Serienbrief drucken", the letters as one PDF, and the letter editor.
#include "ClubFixture.h"
#include "Printers.h"
#include "WindowDriver.h"
#include "printing/FormLetter.h"
#include "printing/PrintJob.h"
#include "printing/Rtf.h"
#include "ui/PrintPreview.h"
#include "ui/TTextDruckerDialogF.h"
#include "ui/TTextNeuF.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Tests FormLetter and the windows around it: filling #FIELD# placeholders from the member table,
// picking members by a number range, printing one letter per member into one PDF, the range dialog
// TTextDruckerDialogF and the letter editor TTextNeuF. FormLetterTest sets up one fee class and
// five members inserted out of ID order, then sorts the table by ID. Tests that re-sort it by
// Nachname check that a range still bounds member numbers while the order follows the sort. slotOf
// and ids translate between member IDs and stored slots, and pdfPages reads a written PDF back
// page by page through pdftotext. SerienbriefDialogTest drives the dialog with nested zero-delay
// timers so its print preview can be answered from inside its own event loop.
class FormLetterTest : public ::testing::Test, protected ClubData
{
protected:
    // ClubData is given a fixed date and time.
    FormLetterTest() : ClubData(QDateTime(QDate(2025, 6, 1), QTime(9, 0)))
    {
        Table &c = *dm.classes();
        EXPECT_TRUE(c.append());
        c.setString(u"Name", QStringLiteral("Gold"));
        // Money is stored in ten-thousandths: 12345000 / 10000 = 1234.5.
        c.setMoney(u"Beitrag", 12345000); // 1.234,50
        EXPECT_TRUE(c.post());
        // A member's Betrag field holds a class name: Gold exists, Silber does not, and three
        // members have no class. The IDs go 3, 4, 5, 1, 9, so insertion order differs from ID
        // order.
        add(3, QStringLiteral("Zoe"), QStringLiteral("Adler"), QDate(2001, 3, 7), QStringLiteral("Gold"));
        add(4, QStringLiteral("Anna"), QStringLiteral("Berg"), QDate(1999, 12, 31), QStringLiteral("Silber"));
        add(5, QStringLiteral("Jörg"), QStringLiteral("Zeh"), QDate(2010, 1, 1), QString());
        add(1, QStringLiteral("Max"), QStringLiteral("Mustermann"), QDate(1990, 5, 5), QString());
        add(9, QStringLiteral("Eva"), QStringLiteral("Klein"), QDate(2020, 2, 2), QString());
        // Sorting by ID makes member 1 the first entry and member 9 the last.
        dm.members()->setIndexFieldNames(QStringLiteral("ID"));
    }

    void add(int id, const QString &vorname, const QString &nachname, const QDate &entry, const QString &cls)
    {
        Table &m = *dm.members();
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", id);
        m.setString(u"Vorname", vorname);
        m.setString(u"Nachname", nachname);
        m.setDate(u"EintrittDatum", entry);
        m.setString(u"Betrag", cls);
        ASSERT_TRUE(m.post());
    }

    // Scans the stored rows for the member with this ID and returns its slot, or -1 if no member
    // has it.
    int slotOf(int id) const
    {
        const Table &m = *dm.members();
        for (int i = 0; i < m.storedRowCount(); ++i) {
            if (m.record(m.storedSlot(i)).number(m.fieldIndex(u"ID")) == id)
                return m.storedSlot(i);
        }
        return -1;
    }

    // Fills a fresh single-paragraph document for member id and returns its plain text, so each
    // case starts from unfilled placeholders.
    QString filled(const QString &text, int id)
    {
        QTextDocument doc;
        QTextCursor(&doc).insertText(text);
        FormLetter::fill(doc, *dm.members(), slotOf(id), dm.classes());
        return doc.toPlainText();
    }

    // Turns the slots that membersInRange returns into member IDs, keeping their order.
    std::vector<int> ids(const std::vector<int> &memberSlots) const
    {
        std::vector<int> out;
        for (int s : memberSlots)
            out.push_back(int(dm.members()->record(s).number(dm.members()->fieldIndex(u"ID"))));
        return out;
    }
};

// pdftotext ends each page with a form feed, so the text after the last one is dropped when it is
// blank.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

TEST_F(FormLetterTest, PlaceholdersAreReplacedAsTheMemberTableShowsTheFields)
{
    // Only upper-case names between # signs are placeholders. A date is filled as dd.MM.yyyy,
    // BETRAG shows the fee of the member's class with a euro sign or nothing for an unknown class,
    // and an empty field gives empty text. A placeholder without its closing # stays as typed.
    const struct
    {
        const char *letter;
        int id;
        const char *result;
    } cases[] = {
        {"Liebe(r) #VORNAME# #NACHNAME#,", 3, "Liebe(r) Zoe Adler,"},
        {"#VORNAME# und nochmals #VORNAME#", 4, "Anna und nochmals Anna"},
        {"#vorname# bleibt, #Vorname# auch", 4, "#vorname# bleibt, #Vorname# auch"},
        {"Mitglied seit #EINTRITTDATUM#", 4, "Mitglied seit 31.12.1999"},
        {"Nr. #ID#, Beitrag #BETRAG#.", 3, "Nr. 3, Beitrag 1.234,50 €."},
        {"Beitrag #BETRAG#.", 4, "Beitrag ."}, // no class of that name
        {"#AUSTRITTDATUM#|#ORT#|#EMAIL#", 5, "||"},
        {"#VORNAME", 5, "#VORNAME"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filled(QString::fromUtf8(c.letter), c.id), QString::fromUtf8(c.result)) << c.letter;
}

TEST_F(FormLetterTest, AValueHoldingItsOwnPlaceholderEndsTheRun)
{
    Table &m = *dm.members();
    // Member 5's first name is set to two copies of its own placeholder.
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(5)}));
    ASSERT_TRUE(m.edit());
    m.setString(u"Vorname", QStringLiteral("#VORNAME##VORNAME#"));
    ASSERT_TRUE(m.post());
    // Each of the two placeholders is replaced once and the inserted text is not searched again,
    // so the run ends.
    EXPECT_EQ(filled(QStringLiteral("A #VORNAME# B #VORNAME#"), 5),
              QStringLiteral("A #VORNAME##VORNAME# B #VORNAME##VORNAME#"));
}

TEST_F(FormLetterTest, TheValueTakesOnThePlaceholdersFormatting)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Hallo "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    // The placeholder is bold at 20 points, and the "!" after it has a plain format.
    c.insertText(QStringLiteral("#NACHNAME#"), bold);
    c.insertText(QStringLiteral("!"), QTextCharFormat());
    // replace returns how many occurrences it changed, here one.
    EXPECT_EQ(FormLetter::replace(doc, QStringLiteral("#NACHNAME#"), QStringLiteral("Mustermann")), 1);
    ASSERT_EQ(doc.toPlainText(), QStringLiteral("Hallo Mustermann!"));
    QTextCursor at(&doc);
    // Position 8 lies inside "Mustermann", which starts at 6; a cursor's charFormat is that of the
    // character before it.
    at.setPosition(8);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(at.charFormat().fontPointSize(), 20);
    // Position 17 is after the "!", the last character of the text.
    at.setPosition(17);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold); // "!"
}

TEST_F(FormLetterTest, TheRangeBoundsMemberNumbersWhateverTheOrder)
{
    // Bounds given from high to low are swapped.
    EXPECT_EQ(ids(FormLetter::membersInRange(*dm.members(), 3, 5)), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(ids(FormLetter::membersInRange(*dm.members(), 5, 3)), (std::vector<int>{3, 4, 5}));
    // ordered by name: von Adler (3) bis Zeh (5) gives 3, 4 and 5 in name order,
    // not everyone listed between the two
    dm.members()->setIndexFieldNames(QStringLiteral("Nachname"));
    EXPECT_EQ(ids(FormLetter::membersInRange(*dm.members(), 3, 5)), (std::vector<int>{3, 4, 5}));
    // 1 to 9 takes all five members, in name order.
    EXPECT_EQ(ids(FormLetter::membersInRange(*dm.members(), 1, 9)), (std::vector<int>{3, 4, 9, 1, 5}));
    // boundOf reads the leading number of a drop-down entry, caps it at 65535 and gives 0 when
    // there is no number.
    EXPECT_EQ(TTextDruckerDialogF::boundOf(QStringLiteral("17 -  Anna Berg")), 17);
    EXPECT_EQ(TTextDruckerDialogF::boundOf(QStringLiteral("70000 -  Zu Groß")), 65535);
    EXPECT_EQ(TTextDruckerDialogF::boundOf(QStringLiteral("x -  Kaputt")), 0);
}

TEST_F(FormLetterTest, OneLetterPerMemberInOnePdf)
{
    QTextDocument letter;
    QTextCursor(&letter).insertText(
        QStringLiteral("Liebe(r) #VORNAME# #NACHNAME#,\nSie sind seit #EINTRITTDATUM# dabei."));
    // prepare fills one copy of the letter for each member in the range and leaves the letter
    // itself unchanged.
    FormLetter::Run run;
    QString error;
    ASSERT_TRUE(
        run.prepare(letter, *dm.members(), FormLetter::membersInRange(*dm.members(), 3, 5), dm.classes(), &error))
        << error.toStdString();
    ASSERT_EQ(run.letterCount(), 3);
    PrintJob job;
    // The run's letters are attached to the job before it prints.
    run.attach(job);
    const QString pdf = dir.filePath(QStringLiteral("briefe.pdf"));
    ASSERT_TRUE(job.printToPdf(pdf, QStringLiteral("Gildora"), &error)) << error.toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Liebe(r) Zoe Adler,"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Sie sind seit 07.03.2001 dabei.")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Liebe(r) Anna Berg,")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Liebe(r) Jörg Zeh,")));
    EXPECT_FALSE(pages[2].contains(QStringLiteral("#")));
    EXPECT_EQ(letter.toPlainText().count(QStringLiteral("#")), 6); // the letter itself keeps its placeholders
}

TEST_F(FormLetterTest, ALongLetterContinuesOnASecondSheetAndTheNextMemberStartsANewOne)
{
    QTextDocument letter;
    // 81 lines at 12-point Arial do not fit on one page, so each member's letter takes two sheets.
    // Two members give four pages, and the second member starts on page 3.
    letter.setDefaultFont(QFont(QStringLiteral("Arial"), 12)); // about 52 lines a page
    QTextCursor c(&letter);
    c.insertText(QStringLiteral("Anfang #NACHNAME#"));
    for (int i = 0; i < 80; ++i)
        c.insertText(QStringLiteral("\nZeile %1").arg(i));
    FormLetter::Run run;
    ASSERT_TRUE(
        run.prepare(letter, *dm.members(), FormLetter::membersInRange(*dm.members(), 3, 4), dm.classes(), nullptr));
    PrintJob job;
    run.attach(job);
    const QString pdf = dir.filePath(QStringLiteral("lang.pdf"));
    ASSERT_TRUE(job.printToPdf(pdf, QStringLiteral("Gildora"), nullptr));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Anfang Adler")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Zeile 79")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Anfang Berg")));
}

// --- the dialog "Serienbrief drucken" --------------------------------------------

namespace {

// Adds printVia, which runs the dialog and answers its print preview.
class SerienbriefDialogTest : public FormLetterTest
{
protected:
    // Runs the dialog on the letter; its preview saves the pages as pdf.
    bool printVia(TTextDruckerDialogF &dialog, const QTextDocument &letter, bool onlyFirst,
                  const std::function<void()> &choose, const QString &pdf)
    {
        bool printed = false;
        // The outer timer runs once openFor has started the dialog. It applies choose, then queues
        // the inner timer, which fires inside printLetters while the preview runs. The inner one
        // queues the PDF name before clicking BAlsPdf, because the click asks for a name, then
        // rejects the preview so that printLetters can return.
        QTimer::singleShot(0, &dialog, [&]() {
            choose();
            QTimer::singleShot(0, &dialog, [&]() {
                auto *preview = dialog.findChild<PrintPreview *>();
                ASSERT_NE(preview, nullptr);
                prompts.fileAnswers.push_back(pdf);
                preview->findChild<QToolButton *>(QStringLiteral("BAlsPdf"))->click();
                preview->reject();
            });
            printed = dialog.printLetters();
            if (dialog.isVisible())
                dialog.reject();
        });
        // openFor must not return before both timers have run, because they capture printed,
        // choose and pdf by reference.
        dialog.openFor(letter, onlyFirst);
        return printed;
    }
};

} // namespace

TEST_F(SerienbriefDialogTest, VonAndBisListTheMembersAndOnlyTheFirstLocksThem)
{
    // The drop-downs are checked without any letter text.
    TTextDruckerDialogF dialog(dm, prompts);
    QTextDocument letter;
    Drive::run(&dialog, [&]() {
        auto *von = Drive::child<QComboBox>(&dialog, "CBVon");
        auto *bis = Drive::child<QComboBox>(&dialog, "CBBis");
        // Sorted by ID, Von starts at member 1 and Bis at member 9.
        EXPECT_EQ(Drive::items(von).first(), QStringLiteral("1 -  Max Mustermann"));
        EXPECT_EQ(von->currentIndex(), 0);
        EXPECT_EQ(bis->currentText(), QStringLiteral("9 -  Eva Klein"));
        EXPECT_TRUE(von->isEnabled());
        bis->setCurrentIndex(2);
        // Ticking only-first moves Bis to the first entry and locks both drop-downs; clearing the
        // box unlocks them again.
        Drive::child<QCheckBox>(&dialog, "CBNurErstes")->setChecked(true);
        EXPECT_EQ(bis->currentIndex(), 0);
        EXPECT_FALSE(von->isEnabled());
        EXPECT_FALSE(bis->isEnabled());
        Drive::child<QCheckBox>(&dialog, "CBNurErstes")->setChecked(false);
        EXPECT_TRUE(bis->isEnabled());
    });
}

TEST_F(SerienbriefDialogTest, ErstenBriefDruckenPrintsOneLetterForTheFirstEntry)
{
    // Sorted by name, Adler comes first, so the only letter greets member 3.
    dm.members()->setIndexFieldNames(QStringLiteral("Nachname"));
    TTextDruckerDialogF dialog(dm, prompts);
    QTextDocument letter;
    QTextCursor(&letter).insertText(QStringLiteral("Hallo #VORNAME#"));
    const QString pdf = dir.filePath(QStringLiteral("erster.pdf"));
    EXPECT_TRUE(printVia(
        dialog, letter, true, []() {}, pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Hallo Zoe"))); // Adler comes first by name
}

TEST_F(SerienbriefDialogTest, AllLettersForTheRangeChosenByName)
{
    dm.members()->setIndexFieldNames(QStringLiteral("Nachname"));
    TTextDruckerDialogF dialog(dm, prompts);
    QTextDocument letter;
    QTextCursor(&letter).insertText(QStringLiteral("Hallo #VORNAME# (#ID#)"));
    const QString pdf = dir.filePath(QStringLiteral("alle.pdf"));
    EXPECT_TRUE(printVia(
        dialog, letter, false,
        [&]() {
            // by name: Adler (3), Berg (4), Klein (9), Mustermann (1), Zeh (5)
            Drive::child<QComboBox>(&dialog, "CBVon")->setCurrentIndex(1); // Berg, 4
            Drive::child<QComboBox>(&dialog, "CBBis")->setCurrentIndex(2); // Klein, 9
        },
        pdf));
    // The bounds are the member numbers 4 and 9. Member 1 is left out although it lies between
    // them by name, and member 5 is included although it comes after them. The letters follow name
    // order.
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Hallo Anna (4)")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Hallo Eva (9)")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Hallo Jörg (5)")));
}

// --- the letter editor --------------------------------------------------------------

TEST_F(FormLetterTest, TheEditorSavesReopensAndAsksAboutChanges)
{
    // The editor asks its questions and gets file names through prompts, whose queued answers
    // steer each step.
    TTextNeuF editor(prompts);
    const QString file = dir.filePath(QStringLiteral("brief"));
    Drive::run(&editor, [&]() {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("ohne Namen"));
        EXPECT_FALSE(editor.isModified());
        QTextEdit *edit = editor.editor();
        edit->insertPlainText(QStringLiteral("Liebe(r) "));
        auto *fields = editor.findChild<QListWidget *>(QStringLiteral("LBSerienbrieffelder"));
        ASSERT_NE(fields, nullptr);
        // Clicking a field name inserts its placeholder at the cursor.
        emit fields->itemClicked(fields->findItems(QStringLiteral("Vorname"), Qt::MatchExactly).first());
        // Bold and centring apply to the whole text and are checked again after reopening.
        edit->selectAll();
        editor.findChild<QAction *>(QStringLiteral("Fett"))->trigger();
        editor.findChild<QAction *>(QStringLiteral("Zeichen/Zentriert"))->trigger();
        EXPECT_TRUE(editor.isModified());
        // "Neu" with unsaved changes: Cancel keeps the letter
        prompts.questionAnswers = {Prompts::Answer::Cancel};
        editor.fileNew();
        EXPECT_EQ(prompts.questions.last(), QStringLiteral("Änderungen speichern in ohne Namen?"));
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Liebe(r) #VORNAME#"));
        // Yes saves first: a letter without a name asks for one
        prompts.questionAnswers = {Prompts::Answer::Yes};
        prompts.fileAnswers = {file};
        // Yes on an unnamed letter asks for a file name. The letter is saved with ".rtf" appended,
        // and a new empty one begins.
        editor.fileNew();
        EXPECT_TRUE(edit->toPlainText().isEmpty());
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("ohne Namen"));
        // open it again
        prompts.fileAnswers = {file + QStringLiteral(".rtf")};
        // Reopening restores the text, the bold and the centring, and marks the letter unmodified.
        EXPECT_TRUE(editor.fileOpen());
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("brief.rtf"));
        EXPECT_EQ(editor.documentName(), file + QStringLiteral(".rtf"));
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Liebe(r) #VORNAME#"));
        EXPECT_FALSE(editor.isModified());
        QTextCursor c(edit->document());
        // Position 3 stands for the character before it, inside "Liebe(r)".
        c.setPosition(3);
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
        EXPECT_EQ(edit->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // closing with changes: Cancel keeps the editor open, No closes
        edit->insertPlainText(QStringLiteral("x"));
        prompts.questionAnswers = {Prompts::Answer::Cancel};
        editor.reject();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(prompts.questions.last(),
                  QStringLiteral("Änderungen speichern in %1?").arg(file + QStringLiteral(".rtf")));
        prompts.questionAnswers = {Prompts::Answer::No};
        editor.reject();
        EXPECT_FALSE(editor.isVisible());
    });
    QFile saved(file + QStringLiteral(".rtf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file starts with an RTF header.
    EXPECT_TRUE(saved.readAll().startsWith("{\\rtf1"));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FormLetterTest, TheEditorNamesAFileThatIsNoRtf)
{
    TTextNeuF editor(prompts);
    const QString file = dir.filePath(QStringLiteral("kein.rtf"));
    // The file has the .rtf extension but plain text as its content.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Nur Text");
    f.close();
    Drive::run(&editor, [&]() {
        editor.editor()->insertPlainText(QStringLiteral("bleibt"));
        // Marking the document unmodified lets openFile go ahead without asking to save.
        editor.document()->setModified(false);
        // The failed open keeps the text and the title and reports exactly one error.
        EXPECT_FALSE(editor.openFile(file));
        EXPECT_EQ(editor.editor()->toPlainText(), QStringLiteral("bleibt"));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("ohne Namen"));
    });
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("keine RTF-Datei")));
}

TEST_F(FormLetterTest, TheToolBarFormatsTheSelectionAndFollowsTheCursor)
{
    TTextNeuF editor(prompts);
    Drive::run(&editor, [&]() {
        QTextEdit *edit = editor.editor();
        edit->insertPlainText(QStringLiteral("eins zwei"));
        QTextCursor c = edit->textCursor();
        // Selects "zwei", positions 5 to 9.
        c.setPosition(5);
        c.setPosition(9, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
        auto *size = Drive::child<QComboBox>(&editor, "CBSchriftgroesse");
        size->setCurrentText(QStringLiteral("18"));
        // setCurrentText does not emit textActivated, so the signal is sent by hand, as a user's
        // choice would send it.
        emit size->textActivated(QStringLiteral("18"));
        auto *name = Drive::child<QComboBox>(&editor, "CBSchriftart");
        emit name->textActivated(QStringLiteral("Times New Roman"));
        editor.findChild<QAction *>(QStringLiteral("Italic"))->trigger();
        editor.findChild<QAction *>(QStringLiteral("Unterstreichen"))->trigger();
        // The alignment action works on the whole paragraph, not only on the selection.
        editor.findChild<QAction *>(QStringLiteral("Zeichen/Rechts"))->trigger();

        QTextCursor at(edit->document());
        // Position 7 is inside the formatted word and position 2 inside "eins".
        at.setPosition(7);
        EXPECT_EQ(at.charFormat().fontPointSize(), 18);
        EXPECT_EQ(at.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
        EXPECT_TRUE(at.charFormat().fontItalic());
        EXPECT_TRUE(at.charFormat().fontUnderline());
        at.setPosition(2);
        EXPECT_EQ(at.charFormat().fontPointSize(), 12); // "eins" as it was
        EXPECT_FALSE(at.charFormat().fontItalic());
        EXPECT_EQ(edit->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

        // the tool bar shows the format where the cursor goes
        c.setPosition(2);
        edit->setTextCursor(c);
        EXPECT_EQ(size->currentText(), QStringLiteral("12"));
        EXPECT_FALSE(editor.findChild<QAction *>(QStringLiteral("Italic"))->isChecked());
        c.setPosition(7);
        edit->setTextCursor(c);
        EXPECT_EQ(size->currentText(), QStringLiteral("18"));
        EXPECT_TRUE(editor.findChild<QAction *>(QStringLiteral("Italic"))->isChecked());
        EXPECT_TRUE(editor.findChild<QAction *>(QStringLiteral("Zeichen/Rechts"))->isChecked());
        // The document is marked unmodified so that closing the editor at the end of the run asks
        // nothing.
        edit->document()->setModified(false);
    });
}

TEST_F(FormLetterTest, TheRulerMarksSetTheParagraphsIndents)
{
    TTextNeuF editor(prompts);
    Drive::run(&editor, [&]() {
        QTextEdit *edit = editor.editor();
        edit->insertPlainText(QStringLiteral("Absatz"));
        QWidget *ruler = Drive::child<QWidget>(&editor, "Lineal");
        // Drags near the bottom edge grab the left-indent mark, and drags at the top grab the
        // first-line mark.
        const int bottom = ruler->height() - 3;
        // the left mark sits at the ruler's origin (8 pixels in); drag it 36 to the right
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(8, bottom));
        QTest::mouseMove(ruler, QPoint(44, bottom));
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(44, bottom));
        // the first-line mark, at the top, moves with it; drag it back by 18
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(44, 2));
        QTest::mouseMove(ruler, QPoint(26, 2));
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(26, 2));
        // A drag of 36 pixels gives a left margin of 36. The first-line mark, dragged back 18 from
        // the new margin, gives a text indent of -18.
        const QTextBlockFormat f = edit->document()->begin().blockFormat();
        EXPECT_EQ(f.leftMargin(), 36);
        EXPECT_EQ(f.textIndent(), -18);
        edit->document()->setModified(false);
    });
}
