/*
 * Runs the newsletter subcommand. It reads the message body and checks it together with the stored
 * mail settings. It then either sends one test message, or selects the members through the stored
 * sort order and an optional case-insensitive filter and sends to them. Each send uses SmtpClient
 * instances made by a factory. Status and per-member progress go to err and are flushed line by
 * line; the final summary goes to out.
 */
#include "cli/NewsletterCommand.h"
#include "cli/DataFolder.h"

#include "core/Cp1252.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "mail/Newsletter.h"
#include "mail/SmtpClient.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli newsletter: " << problem << "\n"
        << "Aufruf: gildora-cli newsletter --betreff TEXT --text DATEI [--filter AUSDRUCK] [--test]\n";
    return 2;
}

// UTF-8, or Windows-1252 when the bytes are no UTF-8.
QString decodeText(const QByteArray &bytes)
{
    // Stateless, so hasError after the single decode call reports invalid UTF-8. A lone
    // Windows-1252 "ü" byte, for example, makes the text fall back to Cp1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Cp1252::decode(bytes);
    // A byte order mark is removed after decoding so it does not start the body.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

} // namespace

int runNewsletterCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    std::optional<QString> subject;
    std::optional<QString> textFile;
    QString filter;
    bool test = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // --test is the only option without a value.
        if (a == QLatin1String("--test")) {
            test = true;
            continue;
        }
        const bool known =
            a == QLatin1String("--betreff") || a == QLatin1String("--text") || a == QLatin1String("--filter");
        if (!known)
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        const QString v = args[++i];
        if (a == QLatin1String("--betreff"))
            subject = v;
        else if (a == QLatin1String("--text"))
            textFile = v;
        else
            filter = v;
    }
    // Optional, so an explicit empty --betreff "" counts as given and is left for checkInputs to
    // judge.
    if (!subject)
        return usage(err, QStringLiteral("--betreff fehlt"));
    if (!textFile)
        return usage(err, QStringLiteral("--text fehlt"));

    QFile file(*textFile);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Die Textdatei „%1“ kann nicht gelesen werden: %2\n").arg(*textFile, file.errorString());
        return 1;
    }
    Newsletter::Letter letter{*subject, decodeText(file.readAll())};
    SettingsStore settings;
    const MailSettings mail = MailSettings::load(settings);
    // Runs before anything is sent, in test mode as well.
    const QString problem = Newsletter::checkInputs(mail, letter);
    if (!problem.isEmpty()) {
        err << problem << "\n";
        return 1;
    }
    // Each call of the factory makes a new SmtpClient.
    const MailClientFactory factory = []() { return std::make_unique<SmtpClient>(); };

    // Test mode returns before the data folder is opened, so it works without a member file.
    if (test) {
        QString error;
        if (Newsletter::sendTest(mail, letter, factory, &error) != SendResult::Sent) {
            err << "E-Mail nicht versandt: " << error << "\n";
            return 1;
        }
        out << "E-Mail erfolgreich versandt\n";
        return 0;
    }

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet1}, err))
        return 1;
    Table &members = *dm.ClientDataSet1;
    members.setIndexFieldNames(settings.sort());
    if (!filter.isEmpty()) {
        QString error;
        // Case-insensitivity is set before the filter is parsed. Filtering is switched on only
        // once setFilter has accepted the expression.
        members.setFilterCaseInsensitive(true);
        if (!members.setFilter(filter, &error)) {
            err << "Der Filter kann nicht verwendet werden: " << error << "\n";
            return 1;
        }
        members.setFiltered(true);
    }
    const Newsletter::Selection selection = Newsletter::currentSelection(members);
    // The selection status is flushed to err before sending starts, so it appears ahead of the
    // progress lines.
    err << Newsletter::statusLine(selection) << "\n";
    err.flush();
    Newsletter::Options options;
    options.progress = [&err](int done, int total) {
        err << QStringLiteral("Mitglied %1 von %2\n").arg(done).arg(total);
        err.flush();
    };
    const Newsletter::Outcome outcome = Newsletter::run(selection.members, mail, letter, factory, options);
    out << Newsletter::summary(outcome) << "\n";
    // Status 1 whenever any member was not reached, even if most were.
    return outcome.errors.isEmpty() ? 0 : 1;
}
