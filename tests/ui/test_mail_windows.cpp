// "E-Mail-Newsletter" and its summary, driven as a user does, with a mail
// client that stands in for the server.
#include "ClubFixture.h"
#include "ProgramFixture.h"
#include "SmtpTestServer.h"
#include "WindowDriver.h"
#include "mail/MailClientDouble.h"
#include "mail/MailSettings.h"
#include "ui/TEMailAbschlussF.h"
#include "ui/TEMailNewsletterF.h"
#include "ui/TMitgliederAuswertenF.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <future>

namespace {

// Short form of Drive::child for the lookups below.
template<typename T> T *w(QWidget *in, const char *name)
{
    return Drive::child<T>(in, name);
}

// Builds the newsletter window on dm, settings and prompts with five members. Member 2 has no
// address, and member 3 has two addresses in one field, sent as one message. makeClient routes
// every connection through the mail double, pauseMs 0 removes the pause between messages, and
// showSummary collects the summary text instead of showing a window.
class NewsletterWindowTest : public ::testing::Test, protected ClubData
{
protected:
    NewsletterWindowTest() : ClubData(QDateTime(QDate(2025, 7, 1), QTime(10, 0))), window(dm, settings, prompts)
    {
        const struct
        {
            int id;
            const char *vorname, *nachname, *email, *status;
        } club[] = {
            {1, "Anna", "Berg", "anna@example.org", "aktiv"},
            {2, "Bernd", "Adler", "", "passiv"},
            {3, "Carla", "Zeller", "carla@example.org, eltern@example.org", "aktiv"},
            {4, "Dieter", "Brandt", "dieter@example.org", "aktiv"},
            {5, "Eva", "Ölmann", "eva@example.org", "passiv"},
        };
        // Sorting by ID fixes the order in which members are sent to and listed in the summaries.
        Table &t = *dm.ClientDataSet1;
        for (const auto &p : club) {
            EXPECT_TRUE(t.insert());
            t.setInteger(u"ID", p.id);
            t.setString(u"Vorname", QString::fromUtf8(p.vorname));
            t.setString(u"Nachname", QString::fromUtf8(p.nachname));
            t.setString(u"Email", QString::fromUtf8(p.email));
            t.setString(u"Status", QString::fromUtf8(p.status));
            EXPECT_TRUE(t.post());
        }
        t.setIndexFieldNames(QStringLiteral("ID"));
        window.makeClient = mail.factory();
        window.pauseMs = 0;
        window.showSummary = [this](const QString &text) { summaries << text; };
        storeSettings();
    }

    // Stores a complete set of mail settings. The server name carries its port after a colon,
    // which the window splits into host and port. Tests call this again after a window closes,
    // because closing stores the window's fields.
    void storeSettings()
    {
        MailSettings s;
        s.servername = QStringLiteral("smtp.verein.example:587");
        s.benutzername = QStringLiteral("kasse");
        s.password = QStringLiteral("geheim");
        s.absenderName = QStringLiteral("Grün-Weiß");
        s.absenderEMail = QStringLiteral("kasse@verein.example");
        EXPECT_TRUE(s.store(settings));
    }

    // Runs body while the window is open; closes it afterwards.
    void whileOpen(const std::function<void()> &body) { Drive::run(&window, body); }
    void click(const char *name) { w<QPushButton>(&window, name)->click(); }
    void write(const QString &subject, const QString &text)
    {
        Drive::type(w<QLineEdit>(&window, "EBetreff"), subject);
        w<QPlainTextEdit>(&window, "MemoText")->setPlainText(text);
    }
    // One entry per sent message, with its addresses joined by '+'.
    QStringList recipients() const
    {
        QStringList out;
        for (const auto &s : mail.sent())
            out << s.message.to.join(u'+');
        return out;
    }

    // Declared before window, so it is built before the window and destroyed after it.
    MailClientDouble mail;
    TEMailNewsletterF window;
    QStringList summaries;
};

} // namespace

TEST_F(NewsletterWindowTest, StatusLineSaysWhetherTheSelectionIsFiltered)
{
    QString status;
    whileOpen([&]() { status = w<QLabel>(&window, "LStatus")->text(); });
    // Without a filter, all five members count.
    EXPECT_EQ(status, QStringLiteral("Mitglieder-Filter ist nicht aktiv, 5 Mitglieder (alle) ausgewählt."));

    Table &t = *dm.ClientDataSet1;
    // Three of the five members are aktiv.
    ASSERT_TRUE(t.setFilter(QStringLiteral("Status = 'aktiv'")));
    t.setFiltered(true);
    whileOpen([&]() { status = w<QLabel>(&window, "LStatus")->text(); });
    EXPECT_EQ(status, QStringLiteral("Mitglieder-Filter ist aktiv, 3 Mitglieder ausgewählt."));
}

TEST_F(NewsletterWindowTest, InputsAreCheckedInOrderAndNothingIsSentBeforeTheyAreComplete)
{
    // Listed in the order the window checks its inputs. Each pass empties only its own field, and
    // the fields listed after it are still filled, so the second message names exactly that field.
    const struct
    {
        const char *field; // emptied
        const char *message;
    } cases[] = {
        {"EServer", "Bitte in der Registerkarte \"Einstellungen\" die Serveradresse des E-Mailservers (SMTP) eingeben"},
        {"EBenutzername", "Bitte in der Registerkarte \"Einstellungen\" den Benutzernamen des E-Mailservers eingeben"},
        {"EPasswort", "Bitte in der Registerkarte \"Einstellungen\" das Passwort des E-Mailservers eingeben"},
        {"EAbsenderName", "Bitte in der den Absendernamen eingeben"},
        {"EAbsenderEMail", "Bitte die Absender-E-Mail-Adresse eingeben"},
        {"EBetreff", "Bitte einen Betreff eingeben"},
    };
    for (const auto &c : cases) {
        prompts.informations.clear();
        whileOpen([&]() {
            write(QStringLiteral("Sommerfest"), QStringLiteral("Text"));
            Drive::type(w<QLineEdit>(&window, c.field), QString());
            click("BAlleSenden");
        });
        // the start notice comes first, then the first missing input
        EXPECT_EQ(prompts.informations,
                  QStringList({QStringLiteral("E-Mail-Versand wird gestartet, 100 E-Mails dauern ca. 1 Minute. Nach "
                                              "Abschluss erhalten Sie eine Nachricht"),
                               QString::fromUtf8(c.message)}))
            << c.field;
        // Restores the field the last pass emptied before the next pass opens the window.
        storeSettings(); // closing stored the emptied value
    }
    prompts.informations.clear();
    whileOpen([&]() {
        // With every setting filled but the text empty, BTest stops with only the text message,
        // without a start notice and without connecting.
        write(QStringLiteral("Sommerfest"), QString());
        click("BTest");
    });
    EXPECT_EQ(prompts.informations, QStringList{QStringLiteral("Bitte einen E-Mail-Text eingeben")});
    EXPECT_EQ(mail.connections(), 0);
    EXPECT_TRUE(summaries.isEmpty());
}

TEST_F(NewsletterWindowTest, PasswordIsStoredScrambledAndShownPlainOnReopening)
{
    // Closing the window stores what was typed.
    whileOpen([&]() { Drive::type(w<QLineEdit>(&window, "EPasswort"), QStringLiteral("Neu-Geheim")); });
    EXPECT_EQ(settings.password(), MailSettings::scramble(QStringLiteral("Neu-Geheim")));
    EXPECT_NE(settings.password(), QStringLiteral("Neu-Geheim"));
    QString shown;
    whileOpen([&]() { shown = w<QLineEdit>(&window, "EPasswort")->text(); });
    EXPECT_EQ(shown, QStringLiteral("Neu-Geheim"));
}

// BTest sends one message to the sender address only, using the stored settings. The port comes
// from the part after the colon in the server name.
TEST_F(NewsletterWindowTest, TestMessageGoesOnlyToTheSender)
{
    whileOpen([&]() {
        write(QStringLiteral("Probe"), QStringLiteral("Hallo"));
        click("BTest");
    });
    EXPECT_EQ(prompts.informations, QStringList{QStringLiteral("E-Mail erfolgreich versandt")});
    ASSERT_EQ(mail.sent().size(), 1u);
    const auto sent = mail.sent().front();
    EXPECT_EQ(sent.message.to, QStringList{QStringLiteral("kasse@verein.example")});
    EXPECT_EQ(sent.message.fromName, QStringLiteral("Grün-Weiß"));
    EXPECT_EQ(sent.server.host, QStringLiteral("smtp.verein.example"));
    EXPECT_EQ(sent.server.port, 587);
    EXPECT_EQ(sent.server.password, QStringLiteral("geheim"));
    // The connection is closed after the one message.
    EXPECT_EQ(mail.disconnects(), 1);

    // The next connection attempt fails, which shows up as exactly one error prompt.
    mail.failConnections(1);
    whileOpen([&]() { click("BTest"); });
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith(QStringLiteral("E-Mail nicht versandt")))
        << prompts.errors[0].toStdString();
}

TEST_F(NewsletterWindowTest, RunSendsToTheSelectionInOrderAndSummarisesTheErrors)
{
    // The double fails the transfer to this address. The run goes on, and the summary names the
    // member.
    mail.refuse(QStringLiteral("dieter@example.org"));
    whileOpen([&]() {
        write(QStringLiteral("Sommerfest"), QStringLiteral("Liebe Mitglieder,\nbis bald"));
        click("BAlleSenden");
    });
    EXPECT_EQ(recipients(),
              QStringList({QStringLiteral("anna@example.org"), QStringLiteral("carla@example.org+eltern@example.org"),
                           QStringLiteral("eva@example.org")}));
    for (const auto &s : mail.sent()) {
        EXPECT_EQ(s.message.subject, QStringLiteral("Sommerfest"));
        EXPECT_EQ(s.message.body, QStringLiteral("Liebe Mitglieder,\nbis bald"));
    }
    // Bernd has no address and causes no connection: 5 − 1 = 4.
    EXPECT_EQ(mail.connections(), 4); // one each, the refused one too
    EXPECT_EQ(mail.disconnects(), 4);
    ASSERT_EQ(summaries.size(), 1);
    // Errors are listed in member order, one line each, with the member's first name and surname.
    EXPECT_EQ(summaries[0],
              QStringLiteral("5 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\n"
                             "Bernd Adler: Keine E-Mail-Adresse angegeben\n"
                             "Dieter Brandt: Übertragungsfehler, wahrscheinlich E-Mail-Adresse fehlerhaft"));

    // a filtered selection without errors ends with "keine"
    Table &t = *dm.ClientDataSet1;
    // Only Eva is passiv with an address, so one member is selected and no error is listed.
    ASSERT_TRUE(t.setFilter(QStringLiteral("Status = 'passiv' and Email <> ''")));
    t.setFiltered(true);
    whileOpen([&]() { click("BAlleSenden"); });
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[1], QStringLiteral("1 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\nkeine"));
    EXPECT_EQ(recipients().last(), QStringLiteral("eva@example.org"));
}

TEST_F(NewsletterWindowTest, CancelEndsAfterTheCurrentMessageAndTheSummaryNamesWhoWasNotReached)
{
    bool progressShown = false;
    int progressValue = -1;
    std::promise<void> cancelled;
    std::future<void> done = cancelled.get_future();
    // The hook runs while Carla's message is being sent. It queues a click on BAbbrechen to the
    // window and blocks until that click has run, so the cancel arrives mid-message. The 30 s
    // limit stops the wait if the queued call never runs.
    mail.beforeSend = [&](const MailMessage &m) {
        if (!m.to.contains(QStringLiteral("carla@example.org")))
            return;
        // the user presses "Abbrechen" while Carla's message is on its way
        QMetaObject::invokeMethod(
            &window,
            [&]() {
                // During the run, the progress bar and BAbbrechen are visible and BAlleSenden is
                // disabled.
                progressShown = w<QProgressBar>(&window, "ProgressBar1")->isVisible() &&
                    w<QPushButton>(&window, "BAbbrechen")->isVisible() &&
                    !w<QPushButton>(&window, "BAlleSenden")->isEnabled();
                progressValue = w<QProgressBar>(&window, "ProgressBar1")->value();
                click("BAbbrechen");
                cancelled.set_value();
            },
            Qt::QueuedConnection);
        done.wait_for(std::chrono::seconds(30));
    };
    whileOpen([&]() {
        write(QStringLiteral("Sommerfest"), QStringLiteral("Text"));
        click("BAlleSenden");
        // After the run has ended, the window is back in its idle state.
        EXPECT_FALSE(w<QProgressBar>(&window, "ProgressBar1")->isVisible());
        EXPECT_TRUE(w<QPushButton>(&window, "BAlleSenden")->isEnabled());
    });
    EXPECT_TRUE(progressShown);
    // Bernd counts as done even though he was skipped.
    EXPECT_EQ(progressValue, 2); // Anna and Bernd done
    EXPECT_EQ(
        recipients(),
        QStringList({QStringLiteral("anna@example.org"), QStringLiteral("carla@example.org+eltern@example.org")}));
    ASSERT_EQ(summaries.size(), 1);
    // Carla's message still goes out. Dieter and Eva are marked as not sent, and the sent list
    // names the two members reached.
    EXPECT_EQ(summaries[0],
              QStringLiteral("5 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\n"
                             "Bernd Adler: Keine E-Mail-Adresse angegeben\n"
                             "Dieter Brandt: nicht gesendet, Versand abgebrochen\n"
                             "Eva Ölmann: nicht gesendet, Versand abgebrochen\n\n"
                             "Der Versand wurde abgebrochen.\n"
                             "Gesendet an 2 von 5 Mitgliedern: \nAnna Berg\nCarla Zeller"));
}

TEST_F(NewsletterWindowTest, ConnectionLostMidRunIsRecordedAndTheRunGoesOn)
{
    // Set while Anna's message is sent, so the next two connection attempts fail. Bernd makes
    // none, so these are Carla's and Dieter's, and Eva's succeeds.
    mail.beforeSend = [&](const MailMessage &m) {
        if (m.to.contains(QStringLiteral("anna@example.org")))
            mail.failConnections(2); // Carla and Dieter
    };
    whileOpen([&]() {
        write(QStringLiteral("Sommerfest"), QStringLiteral("Text"));
        click("BAlleSenden");
    });
    EXPECT_EQ(recipients(), QStringList({QStringLiteral("anna@example.org"), QStringLiteral("eva@example.org")}));
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries[0],
              QStringLiteral("5 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\n"
                             "Bernd Adler: Keine E-Mail-Adresse angegeben\n"
                             "Carla Zeller: nicht gesendet, Keine Verbindung zum E-Mail-Server\n"
                             "Dieter Brandt: nicht gesendet, Keine Verbindung zum E-Mail-Server"));
}

TEST_F(NewsletterWindowTest, SummaryWindowShowsTheTextReadOnly)
{
    TEMailAbschlussF summary;
    QString shown, title;
    bool readOnly = false;
    // showText() shows the window modally and blocks, so the checks are queued first. BSchliessen
    // closes the window and lets showText() return.
    QTimer::singleShot(0, &summary, [&]() {
        shown = w<QPlainTextEdit>(&summary, "Memo1")->toPlainText();
        readOnly = w<QPlainTextEdit>(&summary, "Memo1")->isReadOnly();
        title = summary.windowTitle();
        w<QPushButton>(&summary, "BSchliessen")->click();
    });
    summary.showText(QStringLiteral("1 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\nkeine"));
    EXPECT_EQ(shown, QStringLiteral("1 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\nkeine"));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(title, QStringLiteral("E-Mail-Verarbeitung abgeschlossen"));
    EXPECT_FALSE(summary.isVisible());
}

class NewsletterInProgramTest : public ProgramFixture
{
};

// From the menu, " Mitglieder filtern" leads on to the evaluation window;
// the evaluation's "Auswahl E-Mail" opens the newsletter on its selection.
TEST_F(NewsletterInProgramTest, MenuEntryAndEvaluationButtonOpenTheNewsletter)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    // Odd IDs are aktiv and even IDs passiv, so filtering on passiv selects members 2 and 4.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", i);
        m.setString(u"Nachname", QStringLiteral("Name%1").arg(i));
        m.setString(u"Status", i % 2 ? QStringLiteral("aktiv") : QStringLiteral("passiv"));
        ASSERT_TRUE(m.post());
    }
    QAction *entry = p->mainForm->action(QStringLiteral("E-Mail und Textverarbeitung"),
                                         QStringLiteral("E-Mail-Newsletter versenden"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    const auto modal = []() { return qobject_cast<QDialog *>(QApplication::activeModalWidget()); };
    QString newsletterTitle, evaluationTitle, statusFromEvaluation;
    bool mailButtonEnabled = false;
    // Each window here is modal and opens from a blocking click or trigger, so the handler for the
    // next window is queued just before that call. BFiltern opens the evaluation, and BEmail opens
    // the newsletter again on the evaluation's selection.
    QTimer::singleShot(0, p->mainForm.get(), [&]() {
        QDialog *newsletter = modal();
        ASSERT_TRUE(newsletter);
        newsletterTitle = newsletter->windowTitle();
        QTimer::singleShot(0, p->mainForm.get(), [&]() {
            QDialog *evaluation = modal();
            ASSERT_TRUE(evaluation);
            evaluationTitle = evaluation->windowTitle();
            auto *mailButton = w<QPushButton>(evaluation, "BEmail");
            mailButtonEnabled = mailButton->isEnabled();
            w<QComboBox>(evaluation, "ComboBox1")->setCurrentText(QStringLiteral("Status"));
            Drive::type(w<QLineEdit>(evaluation, "Edit1"), QStringLiteral("passiv"));
            w<QPushButton>(evaluation, "BAnzeigen")->click();
            QTimer::singleShot(0, evaluation, [&]() {
                QDialog *again = modal();
                ASSERT_TRUE(again);
                statusFromEvaluation = w<QLabel>(again, "LStatus")->text();
                w<QPushButton>(again, "BSchliessen")->click();
            });
            mailButton->click();
            evaluation->reject();
        });
        w<QPushButton>(newsletter, "BFiltern")->click();
    });
    entry->trigger();
    EXPECT_EQ(newsletterTitle, QStringLiteral("E-Mail-Newsletter"));
    EXPECT_EQ(evaluationTitle, QStringLiteral("Mitglieder auswerten"));
    EXPECT_TRUE(mailButtonEnabled);
    EXPECT_EQ(statusFromEvaluation, QStringLiteral("Mitglieder-Filter ist aktiv, 2 Mitglieder ausgewählt."));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
}

// The whole road with the real mail client: menu, window, a local SMTP
// server, progress and the summary window naming the member not reached.
TEST_F(NewsletterInProgramTest, NewsletterReachesTheSelectionThroughALocalServer)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.running());
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    // Member 2 has no address, and member 4's address is one the test server rejects, as the
    // expected summary shows.
    const char *addresses[] = {"eins@example.org", "", "drei@example.org", "refuse-vier@example.org"};
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", i);
        m.setString(u"Vorname", QStringLiteral("Mitglied"));
        m.setString(u"Nachname", QString::number(i));
        m.setString(u"Email", QString::fromUtf8(addresses[i - 1]));
        ASSERT_TRUE(m.post());
    }
    MailSettings s;
    s.servername = server.address();
    s.benutzername = QStringLiteral("verein");
    s.password = QStringLiteral("geheim");
    s.absenderName = QStringLiteral("Verein");
    s.absenderEMail = QStringLiteral("kasse@verein.example");
    ASSERT_TRUE(s.store(settings));
    // A short pause between messages, unlike the 0 used in the window tests.
    p->emailNewsletter->pauseMs = 50;

    const auto modal = []() { return qobject_cast<QDialog *>(QApplication::activeModalWidget()); };
    QString summary;
    QTimer::singleShot(0, p->mainForm.get(), [&]() {
        QDialog *window = modal();
        ASSERT_TRUE(window);
        Drive::type(w<QLineEdit>(window, "EBetreff"), QStringLiteral("Grüße"));
        w<QPlainTextEdit>(window, "MemoText")->setPlainText(QStringLiteral("Hallo zusammen"));
        // Checks every 20 ms for the summary dialog by its title, reads its text and accepts it.
        // It is started before BAlleSenden so that it is running while the send goes on.
        std::function<void()> waitForSummary = [&]() {
            QDialog *d = modal();
            if (d && d->windowTitle() == QStringLiteral("E-Mail-Verarbeitung abgeschlossen")) {
                summary = w<QPlainTextEdit>(d, "Memo1")->toPlainText();
                d->accept();
                return;
            }
            QTimer::singleShot(20, window, waitForSummary);
        };
        QTimer::singleShot(0, window, waitForSummary);
        w<QPushButton>(window, "BAlleSenden")->click();
        window->reject();
    });
    p->mainForm->action(QStringLiteral("E-Mail und Textverarbeitung"), QStringLiteral("E-Mail-Newsletter versenden"))
        ->trigger();
    EXPECT_EQ(summary,
              QStringLiteral("4 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\n"
                             "Mitglied 2: Keine E-Mail-Adresse angegeben\n"
                             "Mitglied 4: Übertragungsfehler, wahrscheinlich E-Mail-Adresse fehlerhaft"));
    QStringList got;
    // The server received exactly the two accepted messages, in member order.
    for (int i = 0; i < 2; ++i)
        got << server.nextMessage()[QStringLiteral("rcpt_tos")].toArray().first().toString();
    EXPECT_EQ(got, QStringList({QStringLiteral("eins@example.org"), QStringLiteral("drei@example.org")}));
    EXPECT_EQ(prompts.informations.first(),
              QStringLiteral("E-Mail-Versand wird gestartet, 100 E-Mails dauern ca. 1 "
                             "Minute. Nach Abschluss erhalten Sie eine Nachricht"));
}
