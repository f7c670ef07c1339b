/*
 * Finds the BIC for a German bank code in the fixed-width directory file. SucheBIC scans the file
 * line by line; BankCodeDirectory builds a hash once. Both keep the first record of each code and
 * give the same answers: empty for code 0, "n.v." when no record matches, otherwise the characters
 * from position 140. installBankCodeFile copies the directory built into the program's resources
 * into the data folder once, so that later look-ups have a file to read.
 */
#include "sepa/BankCodes.h"

#include "core/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString kNotAvailable = QStringLiteral("n.v.");

QString fileName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray withoutLineEnd(QByteArray line)
{
    // Any mix of trailing \r and \n is removed, so CRLF and LF files give the same columns.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The record's bank code when positions 1 to 8 are eight digits.
std::optional<quint32> recordCode(const QByteArray &line)
{
    // Blank or short lines are not records.
    if (line.size() < 8)
        return std::nullopt;
    quint32 code = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return std::nullopt;
        // At most 99999999, which fits in quint32.
        code = code * 10 + quint32(c - '0');
    }
    return code;
}

// Positions 140 to 150 in characters. The Bundesbank publishes Latin-1;
// a copy saved as UTF-8 is read as such so that umlauts in the bank's
// name do not shift the columns.
QString recordBic(const QByteArray &line)
{
    QString text;
    bool ascii = true;
    // Only lines with a byte of 0x80 or above are tried as UTF-8.
    for (const char c : line)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii) {
        text = QString::fromLatin1(line);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(line);
        // Invalid UTF-8 means the line is Latin-1, so it is decoded again that way.
        if (utf8.hasError())
            text = QString::fromLatin1(line);
    }
    // Index 139 is position 140. A shorter line gives fewer characters, or none.
    return text.mid(139, 11);
}

// Bank codes are eight digits; anything else matches no record.
std::optional<quint32> searchedCode(qint64 bankCode)
{
    // A negative code, or one with more than eight digits, matches no record. SucheBIC then scans
    // the whole file and answers "n.v.".
    if (bankCode < 0 || bankCode > 99999999)
        return std::nullopt;
    return quint32(bankCode);
}

QString readError(const QString &path, const QString &reason)
{
    return QStringLiteral("Das Bankleitzahlenverzeichnis „%1“ kann nicht gelesen werden: %2")
        .arg(fileName(path), reason);
}

} // namespace

QString bankCodeFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("blz.asc"));
}

QByteArray builtInBankCodes()
{
    QFile file(QStringLiteral(":/data/blz/blz.asc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool installBankCodeFile(const QString &dataFolder, QString *error, bool *written)
{
    if (written)
        *written = false;
    const QString path = bankCodeFilePath(dataFolder);
    const QFileInfo info(path);
    // isSymLink also catches a dangling link, for which exists() is false; such a link is not
    // replaced either.
    if (info.exists() || info.isSymLink())
        return true;
    const QByteArray contents = builtInBankCodes();
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Das Bankleitzahlenverzeichnis „%1“ kann nicht angelegt werden: %2")
                         .arg(fileName(path), reason);
        return false;
    };
    if (contents.isEmpty())
        return fail(QStringLiteral("Das Verzeichnis fehlt im Programm."));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit moves into place. The reason is read before
    // cancelWriting discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || !FileErrors::writeAll(file, contents) || !file.commit()) {
        const QString reason = FileErrors::reason(file);
        file.cancelWriting();
        return fail(reason);
    }
    if (written)
        *written = true;
    return true;
}

std::optional<QString> SucheBIC(const QString &bankCodeFile, qint64 bankCode, QString *error)
{
    // Code 0 answers empty without opening the file.
    if (bankCode == 0)
        return QString();
    QFile file(bankCodeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readError(bankCodeFile, FileErrors::reason(file));
        return std::nullopt;
    }
    const std::optional<quint32> code = searchedCode(bankCode);
    while (!file.atEnd()) {
        const QByteArray line = withoutLineEnd(file.readLine());
        // Returning at the first match ignores later records with the same code, as fromBytes
        // does.
        if (code && recordCode(line) == code)
            return recordBic(line);
    }
    // atEnd is also true after a read error. This check keeps such an error from being reported as
    // "n.v.".
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = readError(bankCodeFile, FileErrors::reason(file));
        return std::nullopt;
    }
    return kNotAvailable;
}

std::optional<BankCodeDirectory> BankCodeDirectory::load(const QString &bankCodeFile, QString *error)
{
    QFile file(bankCodeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readError(bankCodeFile, FileErrors::reason(file));
        return std::nullopt;
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = readError(bankCodeFile, FileErrors::reason(file));
        return std::nullopt;
    }
    return fromBytes(contents);
}

BankCodeDirectory BankCodeDirectory::fromBytes(const QByteArray &contents)
{
    BankCodeDirectory directory;
    qsizetype pos = 0;
    while (pos < contents.size()) {
        // A last line without a newline runs to the end of the data.
        qsizetype end = contents.indexOf('\n', pos);
        if (end < 0)
            end = contents.size();
        const QByteArray line = withoutLineEnd(contents.mid(pos, end - pos));
        pos = end + 1;
        // The contains check keeps the first record of a code, matching SucheBIC.
        if (const std::optional<quint32> code = recordCode(line); code && !directory.m_bics.contains(*code))
            directory.m_bics.insert(*code, recordBic(line));
    }
    return directory;
}

QString BankCodeDirectory::bic(qint64 bankCode) const
{
    if (bankCode == 0)
        return {};
    const std::optional<quint32> code = searchedCode(bankCode);
    // An impossible code answers like an unknown one.
    if (!code)
        return kNotAvailable;
    const auto it = m_bics.constFind(*code);
    return it == m_bics.cend() ? kNotAvailable : *it;
}
