/*
 * Runs the newsletter dialog, with one tab for sender, subject and text and one for the SMTP
 * server settings. Each programmatic show loads the mail settings and the selection's status line,
 * and every close stores the fields back. The test and send buttons check the inputs, then run
 * Newsletter::sendTest or Newsletter::run on a worker thread through sendInBackground, which keeps
 * the window's events flowing until the worker posts back that it has finished. Progress reaches
 * the window thread as queued calls, and cancelling only sets m_cancel, which the full run
 * receives through its options.
 */
#include "ui/TEMailNewsletterF.h"

#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "mail/Newsletter.h"
#include "mail/SmtpClient.h"

#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TEMailNewsletterF::TEMailNewsletterF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts)
{
    setObjectName(QStringLiteral("EMailNewsletterF"));
    setWindowTitle(QStringLiteral("E-Mail-Newsletter"));
    // The default factory makes SmtpClient instances; assigning makeClient before sending replaces
    // the client each send uses.
    makeClient = []() { return std::make_unique<SmtpClient>(); };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));

    auto *mailTab = new QWidget(m_tabs);
    mailTab->setObjectName(QStringLiteral("TabEMail"));
    m_senderAddress = lineEdit(mailTab, "EAbsenderEMail");
    m_senderName = lineEdit(mailTab, "EAbsenderName");
    m_subject = lineEdit(mailTab, "EBetreff");
    m_text = new QPlainTextEdit(mailTab);
    m_text->setObjectName(QStringLiteral("MemoText"));
    m_text->setPlainText(QStringLiteral("E-Mail-Text hier eingeben"));
    m_status = new QLabel(mailTab);
    m_status->setObjectName(QStringLiteral("LStatus"));
    auto *filter = button(mailTab, QStringLiteral(" Mitglieder filtern"), "BFiltern");
    auto *test = button(mailTab, QStringLiteral(" Test-E-Mail an eigene Adresse senden"), "BTest");
    auto *all = button(mailTab, QStringLiteral(" Alle E-Mails senden"), "BAlleSenden");
    auto *close = button(mailTab, QStringLiteral(" Schließen"), "BSchliessen");
    // m_actions holds the four buttons that sendInBackground disables while a send runs and
    // enables afterwards.
    m_actions = {filter, test, all, close};
    m_progress = new QProgressBar(mailTab);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setFormat(QStringLiteral("Mitglied %v von %m"));
    m_progress->hide();
    m_cancelButton = button(mailTab, QStringLiteral("Abbrechen"), "BAbbrechen");
    m_cancelButton->setToolTip(QStringLiteral("Der Versand endet nach der laufenden E-Mail"));
    m_cancelButton->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("E-Mail-Adresse Absender "), m_senderAddress);
    form->addRow(QStringLiteral("Name Absender"), m_senderName);
    form->addRow(QStringLiteral("Betreff"), m_subject);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelButton);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : m_actions)
        buttons->addWidget(b);
    auto *mailLayout = new QVBoxLayout(mailTab);
    mailLayout->addLayout(form);
    mailLayout->addWidget(m_text, 1);
    mailLayout->addWidget(m_status);
    mailLayout->addLayout(progressRow);
    mailLayout->addLayout(buttons);

    auto *settingsTab = new QWidget(m_tabs);
    settingsTab->setObjectName(QStringLiteral("TabEinstellungen"));
    m_server = lineEdit(settingsTab, "EServer");
    m_server->setToolTip(QStringLiteral("Name des Servers, wahlweise mit Port (z. B. mail.example.de:587)"));
    m_user = lineEdit(settingsTab, "EBenutzername");
    m_password = lineEdit(settingsTab, "EPasswort");
    m_password->setEchoMode(QLineEdit::Password);
    auto *note = new QLabel(QStringLiteral("Ohne Angabe wird Port 25 verwendet. Bietet der Server Verschlüsselung "
                                           "(STARTTLS) an, wird sie immer genutzt; Port 465 ist von Anfang an "
                                           "verschlüsselt."),
                            settingsTab);
    note->setObjectName(QStringLiteral("LHinweisPort"));
    note->setWordWrap(true);
    auto *settingsForm = new QFormLayout(settingsTab);
    settingsForm->addRow(QStringLiteral("Serveradresse (SMTP)"), m_server);
    settingsForm->addRow(QStringLiteral("Benutzername"), m_user);
    settingsForm->addRow(QStringLiteral("Passwort"), m_password);
    settingsForm->addRow(note);

    m_tabs->addTab(mailTab, QStringLiteral("E-Mail"));
    m_tabs->addTab(settingsTab, QStringLiteral("Einstellungen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // Filtern closes the dialog with accept and m_filterWanted set; showEvent clears the flag on
    // the next opening.
    connect(filter, &QPushButton::clicked, this, [this]() {
        m_filterWanted = true;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, &TEMailNewsletterF::onTest);
    connect(all, &QPushButton::clicked, this, &TEMailNewsletterF::onAlleSenden);
    // Cancel only sets m_cancel, which onAlleSenden passes to the run, and disables itself so it
    // cannot be pressed twice.
    connect(m_cancelButton, &QPushButton::clicked, this, [this]() {
        m_cancel = true;
        m_cancelButton->setEnabled(false);
    });
    resize(560, 440);
}

TEMailNewsletterF::~TEMailNewsletterF()
{
    // m_cancel is set before the join so a run that reads it can end early; the join then waits
    // for the worker.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void TEMailNewsletterF::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        m_filterWanted = false;
        const MailSettings s = MailSettings::load(m_settings);
        m_server->setText(s.servername);
        m_user->setText(s.benutzername);
        m_password->setText(s.password);
        m_senderName->setText(s.absenderName);
        m_senderAddress->setText(s.absenderEMail);
        m_status->setText(Newsletter::statusLine(Newsletter::currentSelection(*m_dm.members())));
    }
    QDialog::showEvent(event);
}

void TEMailNewsletterF::done(int result)
{
    // While sending, any close request, Escape or the window's close button included, only
    // cancels; the dialog stays open because the worker still uses this dialog's members.
    if (m_sending) {
        m_cancel = true;
        m_cancelButton->setEnabled(false);
        return;
    }
    // The fields are stored on every close, also after Schließen or Filtern; a failed store shows
    // the settings error but the dialog still closes.
    if (!fields().store(m_settings))
        m_prompts.error(m_settings.lastError());
    QDialog::done(result);
}

MailSettings TEMailNewsletterF::fields() const
{
    MailSettings s;
    s.servername = m_server->text();
    s.benutzername = m_user->text();
    s.password = m_password->text();
    s.absenderName = m_senderName->text();
    s.absenderEMail = m_senderAddress->text();
    return s;
}

void TEMailNewsletterF::showProgress(int done, int total)
{
    // A maximum of at least 1 keeps the bar out of Qt's busy mode, which a range of 0 to 0
    // selects, and keeps the cancel button shown: with no members the range becomes 0 to 1.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
}

void TEMailNewsletterF::sendInBackground(const std::function<void()> &work)
{
    m_sending = true;
    m_cancel = false;
    for (QPushButton *b : m_actions)
        b->setEnabled(false);
    // Tab 1 is the settings tab; it is locked so server and login fields cannot be edited during a
    // send.
    m_tabs->widget(1)->setEnabled(false);
    m_progress->show();
    m_cancelButton->setEnabled(true);
    // The cancel button appears only for a bar with a maximum: the test sets a 0 to 0 range and
    // gets none, while a full send has at least 0 to 1 through showProgress.
    m_cancelButton->setVisible(m_progress->maximum() > 0);

    QEventLoop loop;
    // work runs on the worker thread; when it returns, the worker posts a queued call that clears
    // m_sending on the window's thread.
    m_worker = std::thread([this, work]() {
        work();
        QMetaObject::invokeMethod(
            this, [this]() { m_sending = false; }, Qt::QueuedConnection);
    });
    // This nested loop keeps the window responsive and delivers the queued progress and end calls;
    // it stops once m_sending is false, and join then only waits for the thread to exit.
    while (m_sending)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    m_worker.join();

    m_progress->hide();
    m_cancelButton->hide();
    m_tabs->widget(1)->setEnabled(true);
    for (QPushButton *b : m_actions)
        b->setEnabled(true);
}

void TEMailNewsletterF::onTest()
{
    const MailSettings s = fields();
    const Newsletter::Letter letter{m_subject->text(), m_text->toPlainText()};
    const QString problem = Newsletter::checkInputs(s, letter);
    if (!problem.isEmpty()) {
        m_prompts.information(problem);
        return;
    }
    // one message: a running bar, nothing to cancel
    m_progress->setFormat(QStringLiteral("Test-E-Mail wird gesendet …"));
    m_progress->setRange(0, 0);
    SendResult result = SendResult::ConnectionFailed;
    QString error;
    // The worker gets a local copy of makeClient, so it never reads the member while the window's
    // events keep running.
    const MailClientFactory factory = makeClient;
    // result and error are captured by reference; sendInBackground returns only after the worker
    // has been joined, so both hold the outcome when read below.
    sendInBackground([&]() { result = Newsletter::sendTest(s, letter, factory, &error); });
    // The counting format is put back for the next full send.
    m_progress->setFormat(QStringLiteral("Mitglied %v von %m"));
    if (result == SendResult::Sent)
        m_prompts.information(QStringLiteral("E-Mail erfolgreich versandt"));
    else
        m_prompts.error(QStringLiteral("E-Mail nicht versandt") +
                        (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
}

void TEMailNewsletterF::onAlleSenden()
{
    // The start notice comes before the input check, so it appears even when a problem then stops
    // the send.
    m_prompts.information(Newsletter::startNotice());
    const MailSettings s = fields();
    const Newsletter::Letter letter{m_subject->text(), m_text->toPlainText()};
    const QString problem = Newsletter::checkInputs(s, letter);
    if (!problem.isEmpty()) {
        m_prompts.information(problem);
        return;
    }
    // read here, on the window's thread; the sending thread gets a copy
    const Newsletter::Selection selection = Newsletter::currentSelection(*m_dm.members());
    // The bar is set to 0 of the selection's size before the thread starts, and sendInBackground
    // decides on the cancel button from this range.
    showProgress(0, int(selection.members.size()));
    Newsletter::Options options;
    options.pauseMs = pauseMs;
    options.cancel = &m_cancel;
    // The callback runs on the worker thread and only posts showProgress as a queued call to the
    // window's thread.
    options.progress = [this](int done, int total) {
        QMetaObject::invokeMethod(
            this, [this, done, total]() { showProgress(done, total); }, Qt::QueuedConnection);
    };
    Newsletter::Outcome outcome;
    const MailClientFactory factory = makeClient;
    sendInBackground([&]() { outcome = Newsletter::run(selection.members, s, letter, factory, options); });
    // showSummary may be unset; it gets the summary once sending has ended, whether the run
    // finished or was cancelled.
    if (showSummary)
        showSummary(Newsletter::summary(outcome));
}
