/*
 * Keeps the program's settings in a registry export file, held in memory as one RegistryDocument
 * below a fixed main key. The constructor loads and parses the file, sets a damaged one aside and
 * makes sure the main key and its three subkeys exist. Each change is made on a copy of the
 * document and goes through commit, which writes the whole file and adopts the copy only when the
 * write succeeded, so a failed write leaves the settings as they were. Between beginBatch and the
 * outermost endBatch changes stay in memory and are written once, and the state before the batch
 * returns if that write fails. Typed readers and writers map numbers, texts, money amounts and
 * line lists onto registry value types.
 */
#include "core/SettingsStore.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/FileErrors.h"
#include "core/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

namespace {

// Names of the three subkeys below kMainKey; ensureKeys creates them, and the money and column
// values live in them.
const QString kKontostand = QStringLiteral("Kontostand");
const QString kStartwert = QStringLiteral("Startwert");
const QString kSpalten = QStringLiteral("Spalten");

// Paths in messages are shown with the platform's separators.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// reason must point to a string; it is written on every failure. The folder is created first, then
// QSaveFile writes a temporary file that commit puts in place in one step, so a failed write
// leaves an existing file as it was; cancelWriting drops the temporary file.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *reason)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        *reason = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(native(dir));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !FileErrors::writeAll(file, bytes) || !file.commit()) {
        *reason = FileErrors::reason(file);
        file.cancelWriting();
        return false;
    }
    return true;
}

// The values the program keeps as lists of lines.
const QString kListNames[] = {QStringLiteral("Anrede"), QStringLiteral("kategorienplus"),
                              QStringLiteral("kategorienminus"), QStringLiteral("bestandskonten")};

// German wording of a value type for notAList messages: both text types share one word, both
// number types another, and other types show their number.
QString typeText(quint32 type)
{
    switch (type) {
    case RegistryDocument::String:
    case RegistryDocument::ExpandString:
        return QStringLiteral("Text");
    case RegistryDocument::MultiString:
        return QStringLiteral("mehrzeiliger Text");
    case RegistryDocument::Dword:
    case RegistryDocument::Qword:
        return QStringLiteral("Zahl");
    default:
        return QStringLiteral("Wert vom Typ %1").arg(type);
    }
}

// CR, LF and CR LF each end a line, so "a\r\nb\r\n" gives a and b; an empty line between two
// breaks is kept, while a break at the very end adds no empty last entry. Empty text gives an
// empty list.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Text after the last break still counts as a line.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

} // namespace

// Full path of the main key; keyPath, find, exports and imports all work below it.
const QString SettingsStore::kMainKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Quellhaus Software\\Verein");

// The file lies in the user's generic configuration folder as QStandardPaths reports it.
QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Gildora/einstellungen.reg");
}

// Loading in the constructor means the startup message and any save block are set as soon as the
// store exists.
SettingsStore::SettingsStore(const QString &filePath) : m_path(filePath)
{
    load();
}

// An empty subkey means the main key itself; otherwise the subkey is appended after a backslash,
// e.g. kMainKey then \Spalten.
QString SettingsStore::keyPath(const QString &subkey)
{
    return subkey.isEmpty() ? kMainKey : kMainKey + u'\\' + subkey;
}

// Every key the program touches exists, as if opening it had created it, so an
// export always carries the main key and its three subkeys.
void SettingsStore::ensureKeys(RegistryDocument &doc)
{
    // A missing main key goes in front of the first key already below it, or at the end, so a
    // parent precedes its subkeys in the file.
    if (!doc.key(kMainKey)) {
        qsizetype at = doc.keys.size();
        for (qsizetype i = 0; i < doc.keys.size(); ++i) {
            if (RegistryDocument::isInTree(doc.keys.at(i).path, kMainKey)) {
                at = i;
                break;
            }
        }
        doc.keys.insert(at, RegistryKey{kMainKey, {}});
    }
    // Missing subkeys go right after the last key of the main tree, so at is at least 1 once the
    // main key exists. Inserting into keys directly places them there instead of at the end, as
    // ensureKey would; the look-up indexes again because the size changed.
    for (const QString &sub : {kKontostand, kSpalten, kStartwert}) {
        const QString path = keyPath(sub);
        if (doc.key(path))
            continue;
        qsizetype at = 0;
        for (qsizetype i = 0; i < doc.keys.size(); ++i) {
            if (RegistryDocument::isInTree(doc.keys.at(i).path, kMainKey))
                at = i + 1;
        }
        doc.keys.insert(at, RegistryKey{path, {}});
    }
}

void SettingsStore::load()
{
    // Every path starts from an empty document; a missing file is not an error, defaults apply and
    // the first save creates it.
    m_doc = RegistryDocument();
    QFile file(m_path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            m_startupMessage =
                QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden: %2 Das Programm startet mit "
                               "den Standardeinstellungen; Änderungen werden nicht gespeichert, damit die Datei "
                               "erhalten bleibt.")
                    .arg(native(m_path), FileErrors::reason(file));
            // Blocks every later commit, so the unreadable file is never overwritten.
            m_saveBlockedReason = QStringLiteral("Die vorhandene Datei ist nicht lesbar und wird nicht überschrieben.");
        } else {
            const QByteArray bytes = file.readAll();
            file.close();
            QString reason;
            // An empty file holds nothing that could be lost.
            std::optional<RegistryDocument> doc = bytes.isEmpty() ? std::optional<RegistryDocument>(RegistryDocument())
                                                                  : RegistryDocument::parse(bytes, &reason);
            if (doc) {
                m_doc = std::move(*doc);
                // A list kept with another type is somebody's data; it is
                // read as empty, so the user must hear why his list is gone.
                QStringList wrong;
                // Only the list values in the main key are checked; each one stored with a type
                // other than REG_BINARY adds one message line, and m_startupMessage stays empty
                // when all are fine.
                for (const QString &list : kListNames) {
                    if (const RegistryValue *v = find(QString(), list); v && v->type != RegistryDocument::Binary)
                        wrong << notAList(*v);
                }
                m_startupMessage = wrong.join(u'\n');
            } else {
                // Keep the damaged file for the user instead of overwriting it with defaults.
                const QString base = m_path + QStringLiteral(".defekt-") +
                    Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
                // The name is the path plus .defekt- and today's date; when that is taken, -2, -3
                // and so on are appended until a free name is found. After a successful move the
                // path is free, so saving stays allowed.
                QString aside = base;
                for (int n = 2; QFileInfo::exists(aside); ++n)
                    aside = base + u'-' + QString::number(n);
                if (QFile::rename(m_path, aside)) {
                    m_startupMessage =
                        QStringLiteral("Die Einstellungsdatei „%1“ ist beschädigt und konnte nicht gelesen werden "
                                       "(%2). Sie wurde in „%3“ umbenannt; das Programm startet mit den "
                                       "Standardeinstellungen.")
                            .arg(native(m_path), reason, native(aside));
                } else {
                    m_startupMessage =
                        QStringLiteral("Die Einstellungsdatei „%1“ ist beschädigt und konnte nicht gelesen werden "
                                       "(%2). Sie ließ sich nicht in „%3“ umbenennen; das Programm startet mit den "
                                       "Standardeinstellungen, Änderungen werden nicht gespeichert.")
                            .arg(native(m_path), reason, native(aside));
                    // The damaged file is still at m_path, so commit is blocked to keep it.
                    m_saveBlockedReason =
                        QStringLiteral("Die vorhandene Datei ist beschädigt und wird nicht überschrieben.");
                }
            }
        }
    }
    // Runs after every outcome, including failures, so readers, writes and exports always find the
    // main key and its subkeys.
    ensureKeys(m_doc);
}

// Nested calls only count depth; the snapshot is taken at the outermost call so endBatch and
// cancelBatch can return to it.
void SettingsStore::beginBatch()
{
    if (m_batchDepth++ == 0)
        m_beforeBatch = m_doc;
}

bool SettingsStore::endBatch()
{
    // An endBatch without a begin, or an inner one, writes nothing and returns true. The outermost
    // one has already brought the depth to zero, so commit really writes; on failure everything
    // changed in the batch is replaced by the snapshot and m_lastError says why.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return true;
    const bool saved = commit(m_doc);
    if (!saved)
        m_doc = m_beforeBatch;
    m_beforeBatch = RegistryDocument();
    return saved;
}

void SettingsStore::cancelBatch()
{
    // Ends every nesting level at once and restores the snapshot without writing; a later endBatch
    // then finds depth zero and returns true.
    if (m_batchDepth == 0)
        return;
    m_batchDepth = 0;
    m_doc = m_beforeBatch;
    m_beforeBatch = RegistryDocument();
}

// Takes the document by value so callers can move a prepared copy in. Inside a batch the copy is
// adopted without writing. Outside, a save block set by load fails the call with its reason;
// otherwise m_doc changes only after the file was written, and m_saveCount counts those writes.
bool SettingsStore::commit(RegistryDocument doc)
{
    m_lastError.clear();
    if (m_batchDepth > 0) {
        m_doc = std::move(doc);
        return true;
    }
    QString reason = m_saveBlockedReason;
    if (reason.isEmpty() && writeWhole(m_path, doc.toBytes(), &reason)) {
        m_doc = std::move(doc);
        ++m_saveCount;
        return true;
    }
    m_lastError =
        QStringLiteral("Die Einstellungen konnten nicht in „%1“ gespeichert werden: %2").arg(native(m_path), reason);
    return false;
}

// subkey is relative to the main key, empty for the main key itself, and names compare ignoring
// case. The pointer is valid only until the document next changes.
const RegistryValue *SettingsStore::find(const QString &subkey, const QString &name) const
{
    const RegistryKey *key = m_doc.key(keyPath(subkey));
    return key ? key->find(name) : nullptr;
}

bool SettingsStore::writeValue(const QString &subkey, const QString &name, quint32 type, const QByteArray &data)
{
    m_lastError.clear();
    // quoted writes names as they are and parse splits at line ends, so a name with a line break
    // could not be read back; it is refused before anything changes.
    if (name.contains(u'\r') || name.contains(u'\n')) {
        m_lastError =
            QStringLiteral(
                "Der Einstellungswert „%1“ kann nicht gespeichert werden: Der Name enthält einen Zeilenumbruch.")
                .arg(name.simplified());
        return false;
    }
    const RegistryValue *old = find(subkey, name);
    // An unchanged value returns true without writing, so saving the same value again touches
    // neither the file nor m_saveCount.
    if (old && old->type == type && old->data == data)
        return true;
    // The change goes to a copy, so a failed commit leaves m_doc as it was; ensureKey recreates
    // the subkey if it is missing.
    RegistryDocument next = m_doc;
    next.ensureKey(keyPath(subkey)).set(name, type, data);
    return commit(std::move(next));
}

std::optional<qint32> SettingsStore::readDword(const QString &subkey, const QString &name) const
{
    const RegistryValue *v = find(subkey, name);
    // Only a four-byte REG_DWORD counts, read as signed, so ffffffff gives -1; anything else, a
    // missing value included, gives nothing.
    if (!v || v->type != RegistryDocument::Dword || v->data.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(v->data.constData());
}

std::optional<qint64> SettingsStore::readCurrency(const QString &subkey, const QString &name) const
{
    // We write REG_QWORD; plain eight-byte binary data is the same number.
    const RegistryValue *v = find(subkey, name);
    // Either type must hold exactly eight bytes, read as a signed little-endian 64-bit number.
    if (!v || (v->type != RegistryDocument::Qword && v->type != RegistryDocument::Binary) || v->data.size() != 8)
        return std::nullopt;
    return qFromLittleEndian<qint64>(v->data.constData());
}

QString SettingsStore::readString(const QString &name) const
{
    const RegistryValue *v = find(QString(), name);
    // Only REG_SZ is read; REG_EXPAND_SZ or a missing value gives an empty string, which valueOr
    // treats as unset.
    if (!v || v->type != RegistryDocument::String)
        return QString();
    return RegistryDocument::textOf(v->data);
}

bool SettingsStore::writeString(const QString &name, const QString &value)
{
    return writeValue(QString(), name, RegistryDocument::String, RegistryDocument::stringData(value));
}

qint32 SettingsStore::readInteger(const QString &name) const
{
    // A missing or mistyped value reads as 0.
    return readDword(QString(), name).value_or(0);
}

bool SettingsStore::writeInteger(const QString &name, qint32 value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(value, data.data());
    return writeValue(QString(), name, RegistryDocument::Dword, data);
}

bool SettingsStore::readBool(const QString &name, bool defaultValue) const
{
    // Any non-zero DWORD is true; a missing or mistyped value gives defaultValue. writeBool stores
    // 1 or 0.
    const std::optional<qint32> v = readDword(QString(), name);
    return v ? *v != 0 : defaultValue;
}

bool SettingsStore::writeBool(const QString &name, bool value)
{
    return writeInteger(name, value ? 1 : 0);
}

// Message naming the value through MessageText::excerpt, its type in words, and the file where the
// user can correct it.
QString SettingsStore::notAList(const RegistryValue &value) const
{
    return QStringLiteral("Der Einstellungswert „%1“ ist nicht als Liste gespeichert, sondern als %2. Die Liste "
                          "bleibt leer und wird nicht gespeichert, damit der Wert erhalten bleibt, bis er in „%3“ "
                          "berichtigt oder gelöscht ist.")
        .arg(MessageText::excerpt(value.name), typeText(value.type), native(m_path));
}

QStringList SettingsStore::readStringList(const QString &name, QString *error) const
{
    // A missing value is an empty list with no error; another type is an empty list with the
    // reason put into error when given. Lists are REG_BINARY holding Windows-1252 text with a line
    // break after each entry.
    const RegistryValue *v = find(QString(), name);
    if (!v)
        return {};
    if (v->type != RegistryDocument::Binary) {
        if (error)
            *error = notAList(*v);
        return {};
    }
    return splitLines(Cp1252::decode(v->data));
}

bool SettingsStore::writeStringList(const QString &name, const QStringList &lines)
{
    // a list read as empty for its type must not replace what is stored
    if (const RegistryValue *old = find(QString(), name); old && old->type != RegistryDocument::Binary) {
        // Refusing sets m_lastError like any failed write, and the stored value stays untouched.
        m_lastError = notAList(*old);
        return false;
    }
    // Each entry is followed by CR LF, so the list a, b becomes a\r\nb\r\n, which splitLines reads
    // back as the same two entries; an empty list stores empty data.
    QByteArray data;
    for (const QString &line : lines) {
        data += Cp1252::encode(line);
        data += "\r\n";
    }
    return writeValue(QString(), name, RegistryDocument::Binary, data);
}

// Eight bytes little-endian, the form readCurrency reads back.
static QByteArray currencyData(qint64 amount)
{
    QByteArray data(8, '\0');
    qToLittleEndian<qint64>(amount, data.data());
    return data;
}

qint64 SettingsStore::readBalance(const QString &account) const
{
    // 0 for an unknown account or a value of the wrong type or size.
    return readCurrency(kKontostand, account).value_or(0);
}

bool SettingsStore::writeBalance(const QString &account, qint64 amount)
{
    // Stored as REG_QWORD in Kontostand under the account name; writeStartValue does the same in
    // Startwert.
    return writeValue(kKontostand, account, RegistryDocument::Qword, currencyData(amount));
}

qint64 SettingsStore::readStartValue(const QString &account) const
{
    return readCurrency(kStartwert, account).value_or(0);
}

bool SettingsStore::writeStartValue(const QString &account, qint64 amount)
{
    return writeValue(kStartwert, account, RegistryDocument::Qword, currencyData(amount));
}

std::optional<qint32> SettingsStore::findColumnInteger(const QString &name) const
{
    // Column values live in Spalten; nothing is returned when the value is missing or not a
    // four-byte DWORD, so callers can tell unset from zero.
    return readDword(kSpalten, name);
}

qint32 SettingsStore::readColumnInteger(const QString &name, qint32 defaultValue) const
{
    return findColumnInteger(name).value_or(defaultValue);
}

bool SettingsStore::writeColumnInteger(const QString &name, qint32 value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(value, data.data());
    return writeValue(kSpalten, name, RegistryDocument::Dword, data);
}

std::optional<int> SettingsStore::findColumnWidth(const QString &prefix, const QString &title) const
{
    // The value name is prefix and title joined without a separator.
    return findColumnInteger(prefix + title);
}

int SettingsStore::readColumnWidth(const QString &prefix, const QString &title, int designWidth) const
{
    // designWidth applies whenever no stored width is found.
    return findColumnWidth(prefix, title).value_or(designWidth);
}

bool SettingsStore::writeColumnWidth(const QString &prefix, const QString &title, int width)
{
    return writeColumnInteger(prefix + title, width);
}

bool SettingsStore::deleteSettings()
{
    // Removes the whole main tree, then recreates the main key and its three subkeys empty; keys
    // outside the main tree stay in the file, and the change applies only if it was written.
    RegistryDocument next = m_doc;
    next.removeTree(kMainKey);
    ensureKeys(next);
    return commit(std::move(next));
}

bool SettingsStore::deleteBalances()
{
    // Only the two money subtrees are cleared and recreated empty; every other setting stays.
    RegistryDocument next = m_doc;
    next.removeTree(keyPath(kKontostand));
    next.removeTree(keyPath(kStartwert));
    ensureKeys(next);
    return commit(std::move(next));
}

bool SettingsStore::exportToFile(const QString &path)
{
    m_lastError.clear();
    RegistryDocument out;
    // Writes just the main tree to another path; m_doc and the settings file stay untouched, and a
    // save block from load does not apply here.
    out.keys = m_doc.tree(kMainKey);
    QString reason;
    if (writeWhole(path, out.toBytes(), &reason))
        return true;
    m_lastError =
        QStringLiteral("Die Einstellungen konnten nicht nach „%1“ exportiert werden: %2").arg(native(path), reason);
    return false;
}

QByteArray SettingsStore::exportBytes() const
{
    // The same bytes exportToFile writes, without a file.
    RegistryDocument out;
    out.keys = m_doc.tree(kMainKey);
    return out.toBytes();
}

bool SettingsStore::importFromFile(const QString &path)
{
    m_lastError.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError =
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(native(path), FileErrors::reason(file));
        return false;
    }
    QString reason;
    const std::optional<RegistryDocument> imported = RegistryDocument::parse(file.readAll(), &reason);
    if (!imported) {
        m_lastError =
            QStringLiteral("Die Datei „%1“ enthält keine lesbaren Einstellungen: %2").arg(native(path), reason);
        return false;
    }
    // Only keys in the main tree are taken from the file; a file without any is refused before
    // anything changes.
    const QList<RegistryKey> keys = imported->tree(kMainKey);
    if (keys.isEmpty()) {
        m_lastError =
            QStringLiteral("Die Datei „%1“ enthält keine Einstellungen unter „%2“.").arg(native(path), kMainKey);
        return false;
    }
    // Restoring means the settings as they were, not a mix with today's values.
    RegistryDocument next = m_doc;
    // The whole main tree is replaced, the imported keys appended at the end in their own order;
    // ensureKeys adds whatever the file lacked, putting a missing main key in front of the first
    // imported key.
    next.removeTree(kMainKey);
    next.keys.append(keys);
    ensureKeys(next);
    return commit(std::move(next));
}

QString SettingsStore::valueOr(const QString &name, const QString &defaultValue) const
{
    // An empty stored text counts as unset, so it never hides a non-empty default.
    const QString v = readString(name);
    return v.isEmpty() ? defaultValue : v;
}

int SettingsStore::valueOr(const QString &name, int defaultValue) const
{
    const int v = readInteger(name);
    // With a non-zero default, a stored value of zero or less, or none, falls back to it: default
    // 10 gives 10 for stored 0 or -5 and 7 for stored 7. With default 0 the stored value comes
    // back as it is, negatives included.
    return defaultValue != 0 && v <= 0 ? defaultValue : v;
}

bool SettingsStore::windowMaximized() const
{
    // Only the exact text wsMaximized means maximized; anything else, a missing value included, is
    // false.
    return readString(QStringLiteral("WindowState")) == u"wsMaximized";
}

bool SettingsStore::setWindowMaximized(bool maximized)
{
    return writeString(QStringLiteral("WindowState"),
                       maximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
}

QString SettingsStore::s(int n) const
{
    // Labels are stored as S1 to S4 in the main key; n outside 1 to 4 gives an empty string and an
    // unset label gives Sonstiges with its number.
    if (n < 1 || n > 4)
        return QString();
    const QString label = readString(u'S' + QString::number(n));
    return label.isEmpty() ? QStringLiteral("Sonstiges %1").arg(n) : label;
}

bool SettingsStore::setS(int n, const QString &label)
{
    // Out of range is refused with a message and nothing written; an empty label is stored as
    // given, after which s shows the default again.
    if (n < 1 || n > 4) {
        m_lastError = QStringLiteral("Es gibt kein Feld „Sonstiges %1“.").arg(n);
        return false;
    }
    return writeString(u'S' + QString::number(n), label);
}
