#pragma once

#include <QByteArray>
#include <QString>

// Which file a path names right now: a file replaced by a rename (as every
// save does) or changed in place gets another stamp.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;

    static FileStamp of(const QString &path);
    // of the file an open descriptor reads, so it fits the bytes read from it
    static FileStamp ofDescriptor(int fd);
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && inode == o.inode;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};

namespace FileDigest {

// Only tells whether a file's bytes differ from before, so a fast hash serves
// (SHA-256 took half of the start-up with a large club); the size goes in too.
QByteArray ofBytes(const char *data, qint64 size);

// The same digest from the bytes as they come, in pieces of any size.
class Hasher
{
public:
    void add(const char *data, qint64 size);
    QByteArray result() const;

private:
    static constexpr qint64 kBlock = qint64(64) << 10;
    size_t m_hash = 0x9e3779b97f4a7c15ull;
    qint64 m_size = 0;
    QByteArray m_partial; // the start of a block not yet whole
};
// Empty when the file cannot be read.
QByteArray ofFile(const QString &path);

} // namespace FileDigest
