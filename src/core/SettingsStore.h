#pragma once

#include "core/MemberColumns.h"
#include "core/RegistryDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

// The values of the main key the program uses: type, accessors, name in the
// store, default. A text default stands for an empty text, a number default
// other than 0 for zero or less.
#define GILDORA_SETTINGS(X)                                                                                            \
    X(int, lastMitgliedsID, setLastMitgliedsID, "LastMitgliedsID", 0)                                                  \
    X(int, lastBuchungsID, setLastBuchungsID, "LastBuchungsID", 0)                                                     \
    /* member-table order */                                                                                           \
    X(QString, sort, setSort, "Sort", QStringLiteral("ID"))                                                            \
    /* outer size of the main window; 0 means the design size */                                                       \
    X(int, height, setHeight, "Height", 0)                                                                             \
    X(int, width, setWidth, "Width", 0)                                                                                \
    /* 0 monthly, 1 quarterly, 2 yearly */                                                                             \
    X(int, zahlungszeitraum, setZahlungszeitraum, "Zahlungszeitraum", 0)                                               \
    X(QStringList, anrede, setAnrede, "Anrede", QStringList())                                                         \
    X(QStringList, kategorienPlus, setKategorienPlus, "kategorienplus", QStringList())                                 \
    X(QStringList, kategorienMinus, setKategorienMinus, "kategorienminus", QStringList())                              \
    X(QStringList, bestandskonten, setBestandskonten, "bestandskonten", QStringList())                                 \
    X(QString, titelMitgliederDruck, setTitelMitgliederDruck, "TitelMitgliederDruck", QString())                       \
    X(QString, titelBuchungenDruck, setTitelBuchungenDruck, "TitelBuchungenDruck", QString())                          \
    /* labels per page */                                                                                              \
    X(int, zeilenEtiketten, setZeilenEtiketten, "ZeilenEtiketten", 6)                                                  \
    X(int, spaltenEtiketten, setSpaltenEtiketten, "SpaltenEtiketten", 2)                                               \
    /* issuer of the donation receipt */                                                                               \
    X(QString, name, setName, "Name", QString())                                                                       \
    X(QString, strasse, setStrasse, "Strasse", QString())                                                              \
    X(QString, ort, setOrt, "Ort", QString())                                                                          \
    X(QString, finanzamt, setFinanzamt, "Finanzamt", QString())                                                        \
    X(QString, steuernummer, setSteuernummer, "Steuernummer", QString())                                               \
    X(QString, bescheiddatum, setBescheiddatum, "Bescheiddatum", QString())                                            \
    X(QString, gueltigAb, setGueltigAb, "gueltigAb", QString())                                                        \
    X(QString, zweck, setZweck, "Zweck", QString())                                                                    \
    X(bool, vorlaeufig, setVorlaeufig, "vorlaeufig", false)                                                            \
    X(bool, verzichtErstattungAufwendungen, setVerzichtErstattungAufwendungen, "VerzichtErstattungAufwendungen",       \
      false)                                                                                                           \
    X(bool, nichtMitgliedsbeitrag, setNichtMitgliedsbeitrag, "nichtMitgliedsbeitrag", false)                           \
    /* creditor data and target file of the direct-debit run */                                                        \
    X(QString, iban, setIban, "IBAN", QString())                                                                       \
    X(QString, bic, setBic, "BIC", QString())                                                                          \
    X(QString, kontoinhaber, setKontoinhaber, "Kontoinhaber", QString())                                               \
    X(QString, debtorID, setDebtorID, "DebtorID", QString())                                                           \
    X(QString, verwendungszweck, setVerwendungszweck, "Verwendungszweck", QString())                                   \
    X(QString, zieldatei, setZieldatei, "Zieldatei", QString())                                                        \
    X(bool, ibanOnly, setIbanOnly, "IBANOnly", true)                                                                   \
    /* file format of the run: "pain.008.001.08" or "pain.008.001.02" */                                               \
    X(QString, sepaFormat, setSepaFormat, "SepaFormat", QStringLiteral("pain.008.001.08"))                             \
    /* SMTP server, user and sender of the newsletter; the password as the newsletter scrambles it */                  \
    X(QString, servername, setServername, "Servername", QString())                                                     \
    X(QString, benutzername, setBenutzername, "Benutzername", QString())                                               \
    X(QString, absenderName, setAbsenderName, "AbsenderName", QString())                                               \
    X(QString, absenderEMail, setAbsenderEMail, "AbsenderEMail", QString())                                            \
    X(QString, password, setPassword, "Password", QString())                                                           \
    /* automatic backups kept in the data folder's "Sicherungen" */                                                    \
    X(int, anzahlSicherungen, setAnzahlSicherungen, "AnzahlSicherungen", 10)

// The per-user settings: one main key with the subkeys Kontostand, Startwert
// and Spalten, kept in a registry-export text file. Reads never fail and yield
// the value's default; every write is saved at once, and a write that cannot
// be saved returns false, leaves the value in memory as it was and puts a
// German message into lastError().
class SettingsStore
{
public:
    static const QString kMainKey; // HKEY_CURRENT_USER\SOFTWARE\Quellhaus Software\Verein
    static constexpr qint32 kAllMemberColumns = MemberColumns::kAllVisible;

    // <generic config location>/Gildora/einstellungen.reg
    static QString defaultFilePath();

    explicit SettingsStore(const QString &filePath = defaultFilePath());
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    QString filePath() const { return m_path; }
    // Set when the file found at start could not be read, or holds one of
    // the program's lists with another type; empty otherwise.
    QString startupMessage() const { return m_startupMessage; }
    QString lastError() const { return m_lastError; }

    // Main key.
    QString readString(const QString &name) const;
    bool writeString(const QString &name, const QString &value);
    qint32 readInteger(const QString &name) const;
    bool writeInteger(const QString &name, qint32 value);
    bool readBool(const QString &name, bool defaultValue) const;
    bool writeBool(const QString &name, bool value);
    // A value stored with another type than a byte string reads as an empty
    // list; error (when given) then receives a German message. Such a value
    // is never replaced by a list: the write fails with that message. The
    // program's own lists of that kind are named in startupMessage().
    QStringList readStringList(const QString &name, QString *error = nullptr) const;
    bool writeStringList(const QString &name, const QStringList &lines);

    // Subkeys Kontostand and Startwert, one currency value per stock account,
    // in ten-thousandths of a euro.
    qint64 readBalance(const QString &account) const;
    bool writeBalance(const QString &account, qint64 amount);
    qint64 readStartValue(const QString &account) const;
    bool writeStartValue(const QString &account, qint64 amount);

    // Subkey Spalten.
    std::optional<qint32> findColumnInteger(const QString &name) const;
    qint32 readColumnInteger(const QString &name, qint32 defaultValue) const;
    bool writeColumnInteger(const QString &name, qint32 value);
    // Width of a grid column stored under prefix + title ("BreiteMain" + "Name").
    std::optional<int> findColumnWidth(const QString &prefix, const QString &title) const;
    int readColumnWidth(const QString &prefix, const QString &title, int designWidth) const;
    bool writeColumnWidth(const QString &prefix, const QString &title, int width);

    // The main key with all values and subkeys.
    bool deleteSettings();
    // Subkeys Kontostand and Startwert; the account lists stay.
    bool deleteBalances();
    // The whole main key to or from a file in the same format. Import replaces
    // the main key with the file's; a file that cannot be read changes nothing.
    bool exportToFile(const QString &path);
    // What exportToFile writes.
    QByteArray exportBytes() const;
    bool importFromFile(const QString &path);

    // Many writes, one save (the main window stores every column width on
    // closing). Until the outermost endBatch() writes change memory only;
    // endBatch() saves, and if that fails every write of the batch is undone.
    void beginBatch();
    bool endBatch();
    // Ends the outermost batch without saving: every write since its
    // beginBatch() is undone (a step of a larger change was refused).
    void cancelBatch();
    // How often the file has been written by this store.
    int saveCount() const { return m_saveCount; }

    // One accessor pair per value the program uses, from the table below.
#define GILDORA_SETTING_ACCESSORS(Type, get, set, name, defaultValue)                                                  \
    Type get() const                                                                                                   \
    {                                                                                                                  \
        return valueOr(QStringLiteral(name), Type(defaultValue));                                                      \
    }                                                                                                                  \
    bool set(const Type &v)                                                                                            \
    {                                                                                                                  \
        return writeTyped(QStringLiteral(name), v);                                                                    \
    }
    GILDORA_SETTINGS(GILDORA_SETTING_ACCESSORS)
#undef GILDORA_SETTING_ACCESSORS

    // WindowState "wsMaximized"; anything else is the normal window.
    bool windowMaximized() const;
    bool setWindowMaximized(bool maximized);
    // Labels of the free member fields, n from 1 to 4; "Sonstiges n" when empty.
    QString s(int n) const;
    bool setS(int n, const QString &label);

    // Visible-column mask of the member grids: bit i shows member column i.
    qint32 spaltenMitglieder() const
    {
        return readColumnInteger(QStringLiteral("SpaltenMitglieder"), kAllMemberColumns);
    }
    bool setSpaltenMitglieder(qint32 mask)
    {
        return writeColumnInteger(QStringLiteral("SpaltenMitglieder"), mask);
    }

private:
    QString valueOr(const QString &name, const QString &defaultValue) const;
    int valueOr(const QString &name, int defaultValue) const;
    bool valueOr(const QString &name, bool defaultValue) const
    {
        return readBool(name, defaultValue);
    }
    QStringList valueOr(const QString &name, const QStringList &) const
    {
        return readStringList(name);
    }
    bool writeTyped(const QString &name, const QString &v)
    {
        return writeString(name, v);
    }
    bool writeTyped(const QString &name, int v)
    {
        return writeInteger(name, v);
    }
    bool writeTyped(const QString &name, bool v)
    {
        return writeBool(name, v);
    }
    bool writeTyped(const QString &name, const QStringList &v)
    {
        return writeStringList(name, v);
    }
    const RegistryValue *find(const QString &subkey, const QString &name) const;
    QString notAList(const RegistryValue &value) const;
    std::optional<qint64> readCurrency(const QString &subkey, const QString &name) const;
    std::optional<qint32> readDword(const QString &subkey, const QString &name) const;
    bool writeValue(const QString &subkey, const QString &name, quint32 type, const QByteArray &data);
    // Saves doc and makes it current; on failure the current state stays.
    bool commit(RegistryDocument doc);
    void load();
    static void ensureKeys(RegistryDocument &doc);
    static QString keyPath(const QString &subkey);

    QString m_path;
    RegistryDocument m_doc;
    QString m_startupMessage;
    QString m_lastError;
    QString m_saveBlockedReason; // set when saving would destroy a file we could not read
    int m_batchDepth = 0;
    int m_saveCount = 0;
    RegistryDocument m_beforeBatch;
};
