#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The Bundesbank's bank-code directory "blz.asc" in the data folder: fixed
// width, the bank code in positions 1 to 8 and the BIC in positions 140 to 150.

// The file's full name in the data folder.
QString bankCodeFilePath(const QString &dataFolder);

// Writes the directory built into the program to the data folder as "blz.asc"
// when there is none there yet; a file already there is never touched. False
// with a German message when it cannot be written (nothing half-written stays).
bool installBankCodeFile(const QString &dataFolder, QString *error, bool *written = nullptr);

// The directory built into the program.
QByteArray builtInBankCodes();

// The BIC of a bank code: the eleven characters at positions 140 to 150 of the
// first record whose bank code (positions 1 to 8) is this one, as they stand,
// trailing blanks included (fewer when the record is shorter); "n.v." when no
// record has the code; empty for bank code 0, without reading the file.
// No result, and a German message, when the file cannot be read.
std::optional<QString> SucheBIC(const QString &bankCodeFile, qint64 bankCode, QString *error = nullptr);

// The same answers as SucheBIC from a directory read once, for many look-ups.
class BankCodeDirectory
{
public:
    static std::optional<BankCodeDirectory> load(const QString &bankCodeFile, QString *error = nullptr);
    static BankCodeDirectory fromBytes(const QByteArray &contents);

    QString bic(qint64 bankCode) const;
    int size() const { return int(m_bics.size()); }

private:
    QHash<quint32, QString> m_bics; // the first record of each code
};
