/*
 * Prepares and carries out the newsletter send. currentSelection reads the member table's visible
 * records into recipients, and checkInputs vets the settings and the letter. run then walks the
 * recipients, building one message per member with message and sending it through sendOne on a
 * fresh client from the factory. run collects per-member error lines and the names reached in an
 * Outcome, which summary turns into the report text. sendTest uses the same path for a single
 * message to the sender.
 */
#include "mail/Newsletter.h"

#include "core/Clock.h"
#include "core/Table.h"
#include "mail/MailMessage.h"

#include <chrono>
#include <thread>

namespace Newsletter {

Selection currentSelection(const Table &members)
{
    Selection s;
    s.filtered = members.filtered();
    // The view is separate from the table, ordered by its index fields and filtered only when the
    // table is, so the table's own cursor stays where it is.
    RecordView view(members);
    view.setOrder(members.indexFieldNames());
    if (s.filtered)
        view.setFilter(members.filter(), members.filterCaseInsensitive());
    view.update();
    const int fVorname = members.fieldIndex(u"Vorname");
    const int fNachname = members.fieldIndex(u"Nachname");
    const int fEmail = members.fieldIndex(u"Email");
    s.members.reserve(size_t(view.count()));
    for (int i = 0; i < view.count(); ++i) {
        const RecordRef r = view.record(i);
        s.members.push_back(
            {r.text(fVorname).toString() + u' ' + r.text(fNachname).toString(), r.text(fEmail).toString()});
    }
    return s;
}

QString statusLine(const Selection &selection)
{
    const QString n = QString::number(selection.members.size());
    if (selection.filtered)
        return QStringLiteral("Mitglieder-Filter ist aktiv, ") + n + QStringLiteral(" Mitglieder ausgewählt.");
    return QStringLiteral("Mitglieder-Filter ist nicht aktiv, ") + n + QStringLiteral(" Mitglieder (alle) ausgewählt.");
}

QString startNotice()
{
    return QStringLiteral("E-Mail-Versand wird gestartet, 100 E-Mails dauern ca. 1 Minute. "
                          "Nach Abschluss erhalten Sie eine Nachricht");
}

QString checkInputs(const MailSettings &s, const Letter &letter)
{
    // The inputs are checked in this order and only the first gap is reported; the server address
    // and the sender address are parsed only after all fields are present.
    if (s.servername.isEmpty())
        return QStringLiteral("Bitte in der Registerkarte \"Einstellungen\" die Serveradresse des E-Mailservers "
                              "(SMTP) eingeben");
    if (s.benutzername.isEmpty())
        return QStringLiteral("Bitte in der Registerkarte \"Einstellungen\" den Benutzernamen des E-Mailservers "
                              "eingeben");
    if (s.password.isEmpty())
        return QStringLiteral("Bitte in der Registerkarte \"Einstellungen\" das Passwort des E-Mailservers eingeben");
    if (s.absenderName.isEmpty())
        return QStringLiteral("Bitte in der den Absendernamen eingeben");
    if (s.absenderEMail.isEmpty())
        return QStringLiteral("Bitte die Absender-E-Mail-Adresse eingeben");
    if (letter.subject.isEmpty())
        return QStringLiteral("Bitte einen Betreff eingeben");
    if (letter.text.isEmpty())
        return QStringLiteral("Bitte einen E-Mail-Text eingeben");
    SmtpServer server;
    QString error;
    if (!s.server(&server, &error))
        return error;
    // Trimmed here, as message() trims it before use.
    if (!MailText::isUsableAddress(s.absenderEMail.trimmed()))
        return QStringLiteral("Die Absender-E-Mail-Adresse „%1“ ist keine gültige E-Mail-Adresse.")
            .arg(s.absenderEMail);
    return QString();
}

MailMessage message(const MailSettings &settings, const Letter &letter, const QStringList &to)
{
    MailMessage m;
    m.fromAddress = settings.absenderEMail.trimmed();
    m.fromName = settings.absenderName;
    m.to = to;
    m.subject = letter.subject;
    m.body = letter.text;
    // The date comes from Clock and the identifier is made here, so build fills in neither.
    m.date = Clock::current().now();
    m.messageId = MailText::newMessageId(m.fromAddress);
    return m;
}

SendResult sendOne(MailClient &client, const SmtpServer &server, const MailMessage &message, QString *error)
{
    // A failed connect is not followed by disconnect; the error text comes from the client.
    if (!client.connect(server, error))
        return SendResult::ConnectionFailed;
    const SendResult r = client.send(message, error);
    client.disconnect();
    return r;
}

SendResult sendTest(const MailSettings &settings, const Letter &letter, const MailClientFactory &factory,
                    QString *error)
{
    SmtpServer server;
    // An unusable server address is reported as a connection failure, with the parse message in
    // error.
    if (!settings.server(&server, error))
        return SendResult::ConnectionFailed;
    const std::unique_ptr<MailClient> client = factory();
    return sendOne(*client, server, message(settings, letter, {settings.absenderEMail.trimmed()}), error);
}

namespace {

// Sleeps, waking early when the run is cancelled.
void pause(int ms, const std::atomic_bool *cancel)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in slices of at most 20 ms, so a cancel is seen within about that time; a 500 ms
    // pause is about 25 slices.
    while (std::chrono::steady_clock::now() < end && !(cancel && *cancel))
        std::this_thread::sleep_for(
            std::min(std::chrono::milliseconds(20),
                     std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())));
}

} // namespace

Outcome run(const std::vector<Recipient> &members, const MailSettings &settings, const Letter &letter,
            const MailClientFactory &factory, const Options &options)
{
    Outcome out;
    out.selected = int(members.size());
    SmtpServer server;
    QString error;
    // The result is not checked; run relies on checkInputs having accepted the address.
    settings.server(&server, &error);
    int failuresInARow = 0;
    const int total = int(members.size());
    for (int i = 0; i < total; ++i) {
        const Recipient &m = members[size_t(i)];
        // Once set, cancelled stays set. Each remaining member still gets an error line, which
        // keeps errors in list order, but no progress call.
        if (options.cancel && *options.cancel)
            out.cancelled = true;
        if (out.cancelled || out.stopped) {
            out.errors << m.name +
                    (out.cancelled ? QStringLiteral(": nicht gesendet, Versand abgebrochen")
                                   : QStringLiteral(": nicht gesendet, Versand beendet"));
            continue;
        }
        const QStringList to = MailText::splitAddresses(m.email);
        bool usable = !to.isEmpty();
        // One unusable address rules out the whole member without connecting.
        for (const QString &a : to)
            usable = usable && MailText::isUsableAddress(a);
        if (to.isEmpty()) {
            out.errors << m.name + QStringLiteral(": Keine E-Mail-Adresse angegeben");
        } else if (!usable) {
            out.errors << m.name + QStringLiteral(": Übertragungsfehler, wahrscheinlich E-Mail-Adresse fehlerhaft");
        } else {
            // Each member gets a new client and a new connection.
            const std::unique_ptr<MailClient> client = factory();
            error.clear();
            const SendResult r = sendOne(*client, server, message(settings, letter, to), &error);
            if (r == SendResult::Sent) {
                out.sentTo << m.name;
                failuresInARow = 0;
            } else if (r == SendResult::Refused) {
                out.errors << m.name + QStringLiteral(": Übertragungsfehler, wahrscheinlich E-Mail-Adresse fehlerhaft");
                // A refusal means the server answered, so it breaks a series of connection
                // failures.
                failuresInARow = 0;
            } else {
                out.errors << m.name + QStringLiteral(": nicht gesendet, ") + error;
                // Example: fail, fail, sent, fail leaves the count at 1. Three failures in a row
                // stop the run, and the remaining members are listed as not sent.
                if (++failuresInARow >= kConnectionFailuresInARow)
                    out.stopped = true;
            }
        }
        if (options.progress)
            options.progress(i + 1, total);
        // There is no pause after the last member or once the run has stopped.
        if (i + 1 < total && !out.stopped)
            pause(options.pauseMs, options.cancel);
    }
    return out;
}

QString summary(const Outcome &o)
{
    QStringList lines;
    lines << QString::number(o.selected) + QStringLiteral(" Mitglieder ausgewählt.") << QString()
          << QStringLiteral("Fehler bei folgenden Mitgliedern: ") << QString();
    if (o.errors.isEmpty())
        lines << QStringLiteral("keine");
    else
        lines << o.errors;
    if (o.cancelled || o.stopped) {
        lines << QString();
        if (o.cancelled)
            lines << QStringLiteral("Der Versand wurde abgebrochen.");
        else
            lines << QStringLiteral("Der Versand wurde nach %1 Verbindungsfehlern in Folge beendet.")
                         .arg(kConnectionFailuresInARow);
        // The list of members reached is added only when the run ended early.
        lines << QStringLiteral("Gesendet an %1 von %2 Mitgliedern: ").arg(o.sentTo.size()).arg(o.selected);
        if (o.sentTo.isEmpty())
            lines << QStringLiteral("keine");
        else
            lines << o.sentTo;
    }
    return lines.join(u'\n');
}

} // namespace Newsletter
