#pragma once

#include "core/RegistryDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings: one main key with the subkeys Kontostand, Startwert
// and Spalten, kept in a registry-export text file. Reads never fail and yield
// the value's default; every write is saved at once, and a write that cannot
// be saved returns false, leaves the value in memory as it was and puts a
// German message into lastError().
class SettingsStore
{
public:
    static const QString kMainKey; // HKEY_CURRENT_USER\SOFTWARE\Quellhaus Software\Verein
    static constexpr qint32 kAllMemberColumns = 536870911; // 29 bits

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

    // One accessor per value the program uses, with the value's default.
    int lastMitgliedsID() const { return readInteger(QStringLiteral("LastMitgliedsID")); }
    bool setLastMitgliedsID(int id) { return writeInteger(QStringLiteral("LastMitgliedsID"), id); }
    int lastBuchungsID() const { return readInteger(QStringLiteral("LastBuchungsID")); }
    bool setLastBuchungsID(int id) { return writeInteger(QStringLiteral("LastBuchungsID"), id); }
    // Member-table order; "ID" when empty.
    QString sort() const;
    bool setSort(const QString &order) { return writeString(QStringLiteral("Sort"), order); }
    // WindowState "wsMaximized"; anything else is the normal window.
    bool windowMaximized() const;
    bool setWindowMaximized(bool maximized);
    // Outer size of the main window; 0 means the design size.
    int height() const { return readInteger(QStringLiteral("Height")); }
    bool setHeight(int h) { return writeInteger(QStringLiteral("Height"), h); }
    int width() const { return readInteger(QStringLiteral("Width")); }
    bool setWidth(int w) { return writeInteger(QStringLiteral("Width"), w); }
    // 0 monthly, 1 quarterly, 2 yearly.
    int zahlungszeitraum() const { return readInteger(QStringLiteral("Zahlungszeitraum")); }
    bool setZahlungszeitraum(int period) { return writeInteger(QStringLiteral("Zahlungszeitraum"), period); }
    // Labels of the free member fields, n from 1 to 4; "Sonstiges n" when empty.
    QString s(int n) const;
    bool setS(int n, const QString &label);

    QStringList anrede() const { return readStringList(QStringLiteral("Anrede")); }
    bool setAnrede(const QStringList &l) { return writeStringList(QStringLiteral("Anrede"), l); }
    QStringList kategorienPlus() const { return readStringList(QStringLiteral("kategorienplus")); }
    bool setKategorienPlus(const QStringList &l) { return writeStringList(QStringLiteral("kategorienplus"), l); }
    QStringList kategorienMinus() const { return readStringList(QStringLiteral("kategorienminus")); }
    bool setKategorienMinus(const QStringList &l) { return writeStringList(QStringLiteral("kategorienminus"), l); }
    QStringList bestandskonten() const { return readStringList(QStringLiteral("bestandskonten")); }
    bool setBestandskonten(const QStringList &l) { return writeStringList(QStringLiteral("bestandskonten"), l); }

    QString titelMitgliederDruck() const { return readString(QStringLiteral("TitelMitgliederDruck")); }
    bool setTitelMitgliederDruck(const QString &t) { return writeString(QStringLiteral("TitelMitgliederDruck"), t); }
    QString titelBuchungenDruck() const { return readString(QStringLiteral("TitelBuchungenDruck")); }
    bool setTitelBuchungenDruck(const QString &t) { return writeString(QStringLiteral("TitelBuchungenDruck"), t); }

    // Labels per page; 6 rows and 2 columns when not set.
    int zeilenEtiketten() const;
    bool setZeilenEtiketten(int rows) { return writeInteger(QStringLiteral("ZeilenEtiketten"), rows); }
    int spaltenEtiketten() const;
    bool setSpaltenEtiketten(int columns) { return writeInteger(QStringLiteral("SpaltenEtiketten"), columns); }

    // Issuer of the donation receipt.
    QString name() const { return readString(QStringLiteral("Name")); }
    bool setName(const QString &v) { return writeString(QStringLiteral("Name"), v); }
    QString strasse() const { return readString(QStringLiteral("Strasse")); }
    bool setStrasse(const QString &v) { return writeString(QStringLiteral("Strasse"), v); }
    QString ort() const { return readString(QStringLiteral("Ort")); }
    bool setOrt(const QString &v) { return writeString(QStringLiteral("Ort"), v); }
    QString finanzamt() const { return readString(QStringLiteral("Finanzamt")); }
    bool setFinanzamt(const QString &v) { return writeString(QStringLiteral("Finanzamt"), v); }
    QString steuernummer() const { return readString(QStringLiteral("Steuernummer")); }
    bool setSteuernummer(const QString &v) { return writeString(QStringLiteral("Steuernummer"), v); }
    QString bescheiddatum() const { return readString(QStringLiteral("Bescheiddatum")); }
    bool setBescheiddatum(const QString &v) { return writeString(QStringLiteral("Bescheiddatum"), v); }
    QString gueltigAb() const { return readString(QStringLiteral("gueltigAb")); }
    bool setGueltigAb(const QString &v) { return writeString(QStringLiteral("gueltigAb"), v); }
    QString zweck() const { return readString(QStringLiteral("Zweck")); }
    bool setZweck(const QString &v) { return writeString(QStringLiteral("Zweck"), v); }
    bool vorlaeufig() const { return readBool(QStringLiteral("vorlaeufig"), false); }
    bool setVorlaeufig(bool v) { return writeBool(QStringLiteral("vorlaeufig"), v); }
    bool verzichtErstattungAufwendungen() const { return readBool(QStringLiteral("VerzichtErstattungAufwendungen"), false); }
    bool setVerzichtErstattungAufwendungen(bool v) { return writeBool(QStringLiteral("VerzichtErstattungAufwendungen"), v); }
    bool nichtMitgliedsbeitrag() const { return readBool(QStringLiteral("nichtMitgliedsbeitrag"), false); }
    bool setNichtMitgliedsbeitrag(bool v) { return writeBool(QStringLiteral("nichtMitgliedsbeitrag"), v); }

    // Creditor data and target file of the direct-debit run.
    QString iban() const { return readString(QStringLiteral("IBAN")); }
    bool setIban(const QString &v) { return writeString(QStringLiteral("IBAN"), v); }
    QString bic() const { return readString(QStringLiteral("BIC")); }
    bool setBic(const QString &v) { return writeString(QStringLiteral("BIC"), v); }
    QString kontoinhaber() const { return readString(QStringLiteral("Kontoinhaber")); }
    bool setKontoinhaber(const QString &v) { return writeString(QStringLiteral("Kontoinhaber"), v); }
    QString debtorID() const { return readString(QStringLiteral("DebtorID")); }
    bool setDebtorID(const QString &v) { return writeString(QStringLiteral("DebtorID"), v); }
    QString verwendungszweck() const { return readString(QStringLiteral("Verwendungszweck")); }
    bool setVerwendungszweck(const QString &v) { return writeString(QStringLiteral("Verwendungszweck"), v); }
    QString zieldatei() const { return readString(QStringLiteral("Zieldatei")); }
    bool setZieldatei(const QString &v) { return writeString(QStringLiteral("Zieldatei"), v); }
    bool ibanOnly() const { return readBool(QStringLiteral("IBANOnly"), true); }
    bool setIbanOnly(bool v) { return writeBool(QStringLiteral("IBANOnly"), v); }
    // File format of the run: "pain.008.001.08" (the default) or "pain.008.001.02".
    QString sepaFormat() const;
    bool setSepaFormat(const QString &v) { return writeString(QStringLiteral("SepaFormat"), v); }

    // SMTP server, user and sender of the newsletter.
    QString servername() const { return readString(QStringLiteral("Servername")); }
    bool setServername(const QString &v) { return writeString(QStringLiteral("Servername"), v); }
    QString benutzername() const { return readString(QStringLiteral("Benutzername")); }
    bool setBenutzername(const QString &v) { return writeString(QStringLiteral("Benutzername"), v); }
    QString absenderName() const { return readString(QStringLiteral("AbsenderName")); }
    bool setAbsenderName(const QString &v) { return writeString(QStringLiteral("AbsenderName"), v); }
    QString absenderEMail() const { return readString(QStringLiteral("AbsenderEMail")); }
    bool setAbsenderEMail(const QString &v) { return writeString(QStringLiteral("AbsenderEMail"), v); }
    // Holds the password as the newsletter scrambles it; the store does not unscramble.
    QString password() const { return readString(QStringLiteral("Password")); }
    bool setPassword(const QString &scrambled) { return writeString(QStringLiteral("Password"), scrambled); }

    // Visible-column mask of the member grids: bit i shows member column i.
    qint32 spaltenMitglieder() const { return readColumnInteger(QStringLiteral("SpaltenMitglieder"), kAllMemberColumns); }
    bool setSpaltenMitglieder(qint32 mask) { return writeColumnInteger(QStringLiteral("SpaltenMitglieder"), mask); }

private:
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
