#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One value as the registry holds it: a type number and raw bytes. Keeping
// the raw form means values of types we never use survive a load and save.
struct RegistryValue
{
    QString name; // empty: the key's default value, written as @
    quint32 type = 0;
    QByteArray data;
};

struct RegistryKey
{
    RegistryKey() = default;
    explicit RegistryKey(const QString &keyPath, const QList<RegistryValue> &keyValues = {});

    QString path; // full path as spelled in the file, e.g. HKEY_CURRENT_USER\SOFTWARE\...

    // Names compare without regard to case, as in the registry; found by hash,
    // since a key may hold hundreds of thousands of values.
    const RegistryValue *find(const QString &name) const;
    // Replaces type and data of an existing value (keeping its spelling and
    // place) or appends one.
    void set(const QString &name, quint32 type, const QByteArray &data);
    bool remove(const QString &name);

    // In written order. Change them through set and remove; the look-up
    // notices other changes of the list only by its size and storage.
    QList<RegistryValue> values;

private:
    qsizetype indexOf(const QString &name) const;

    mutable QHash<QString, qsizetype> m_index; // case-folded name -> place in values
    mutable qsizetype m_indexedSize = -1;
    mutable const RegistryValue *m_indexedData = nullptr;
};

// A set of keys in the text form of the registry editor's export
// ("Windows Registry Editor Version 5.00").
class RegistryDocument
{
public:
    enum Type : quint32 { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7, Qword = 11 };

    // Accepts UTF-16 with or without byte-order mark, UTF-8 and Windows-1252,
    // CR LF or LF line ends, hex data continued over lines with a trailing
    // backslash, comments, and the editor's deletion lines. On failure returns
    // nothing and puts a German reason (with the line number) into error.
    static std::optional<RegistryDocument> parse(const QByteArray &bytes, QString *error = nullptr);

    // Written the way the registry editor exports: UTF-16LE with byte-order
    // mark, CR LF, hex lines wrapped near 80 columns. Strings holding line
    // breaks or NUL characters go out as hex(1) so that every line stays one line.
    QByteArray toBytes() const;

    // Paths compare without regard to case; found by hash.
    const RegistryKey *key(const QString &path) const;
    RegistryKey &ensureKey(const QString &path);
    // Removes the key and every key below it.
    void removeTree(const QString &path);
    // Keys equal to path or below it, in document order.
    QList<RegistryKey> tree(const QString &path) const;

    static bool isInTree(const QString &path, const QString &root);

    // REG_SZ data: UTF-16LE with a terminating NUL.
    static QByteArray stringData(const QString &text);
    static QString textOf(const QByteArray &data);

    // In written order. Kept apart from the look-up by path like
    // RegistryKey::values: keys are added through ensureKey, and a list that
    // changed its size or storage is indexed again.
    QList<RegistryKey> keys;

private:
    qsizetype indexOf(const QString &path) const;

    mutable QHash<QString, qsizetype> m_index; // case-folded path -> place in keys
    mutable qsizetype m_indexedSize = -1;
    mutable const RegistryKey *m_indexedData = nullptr;
};
