#pragma once

#include "mail/MailClient.h"
#include "mail/MailSettings.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

class Prompts;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class SettingsStore;
class TDataModule1;

// "E-Mail-Newsletter": one plain-text message to every member of the current
// member selection, and a test message to the sender. The sending runs on a
// thread of its own, so the window shows its progress and can be cancelled.
class TEMailNewsletterF : public QDialog
{
    Q_OBJECT
public:
    TEMailNewsletterF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);
    ~TEMailNewsletterF() override;

    // The mail client for each connection (the SMTP client unless replaced).
    MailClientFactory makeClient;
    // Between two members.
    int pauseMs = 500;
    // The summary window.
    std::function<void(const QString &summary)> showSummary;

    // True after the window was closed with " Mitglieder filtern".
    bool filterWanted() const { return m_filterWanted; }
    bool isSending() const { return m_sending; }

    // Closing stores the server and sender values; while a run is going on
    // it asks the run to stop instead.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    MailSettings fields() const;
    void onTest();
    void onAlleSenden();
    // Runs work on the sending thread; the window stays responsive until it ends.
    void sendInBackground(const std::function<void()> &work);
    void showProgress(int done, int total);

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    bool m_filterWanted = false;
    bool m_sending = false;
    std::atomic_bool m_cancel{false};
    std::thread m_worker;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_senderName = nullptr;
    QLineEdit *m_senderAddress = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QList<QPushButton *> m_actions;
};
