#pragma once

#include "mail/MailClient.h"
#include "mail/MailSettings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class Table;

// The newsletter: one plain-text message, the same for everybody, to every
// member of the current member selection, each over a connection of its own.
namespace Newsletter {

struct Recipient
{
    QString name; // Vorname + " " + Nachname
    QString email;
};

struct Selection
{
    bool filtered = false;
    std::vector<Recipient> members;
};

// The members as the member table shows them (its filter and order), read
// apart from its cursor.
Selection currentSelection(const Table &members);

QString statusLine(const Selection &selection);

QString startNotice();

struct Letter
{
    QString subject;
    QString text;
};

// The first missing input, as the German message that asks for it; empty
// when everything needed is there. A server address with a port that is no
// number, or a sender address a server cannot take, is refused here too.
QString checkInputs(const MailSettings &settings, const Letter &letter);

MailMessage message(const MailSettings &settings, const Letter &letter, const QStringList &to);

// Connect, send, disconnect; the connection is closed whatever happened.
SendResult sendOne(MailClient &client, const SmtpServer &server, const MailMessage &message, QString *error);

// The test message, to the sender's own address only.
SendResult sendTest(const MailSettings &settings, const Letter &letter, const MailClientFactory &factory,
                    QString *error);

// A run gives up after this many failed connections in a row: the server is gone.
constexpr int kConnectionFailuresInARow = 3;

struct Options
{
    int pauseMs = 500; // between two members: servers throttle bulk senders
    const std::atomic_bool *cancel = nullptr;
    // after each member: how many are done, of how many (any thread)
    std::function<void(int done, int total)> progress;
};

struct Outcome
{
    int selected = 0;
    QStringList errors; // one line per member not reached, in list order
    QStringList sentTo; // names of the members a message went to
    bool cancelled = false;
    bool stopped = false; // after kConnectionFailuresInARow
};

// The inputs must have passed checkInputs. Runs on the calling thread.
Outcome run(const std::vector<Recipient> &members, const MailSettings &settings, const Letter &letter,
            const MailClientFactory &factory, const Options &options = Options());

QString summary(const Outcome &outcome);

} // namespace Newsletter
