/*
 * Reads a file's stat data into a FileStamp and digests byte streams. Missing or non-regular files
 * give a default stamp. Hasher feeds data through qHashBits in kBlock-sized blocks, each block's
 * hash seeding the next, and keeps any incomplete tail in m_partial. Because of this, data split
 * over many add() calls hashes the same as one call. result() then folds in the tail and returns
 * "size:hash".
 */
#include "core/FileDigest.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>

#include <sys/stat.h>

namespace {

FileStamp fromStat(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    s.inode = quint64(st.st_ino);
    return s;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    struct stat st
    {
    };
    // Directories and devices give the same default stamp as a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileStamp();
    return fromStat(st);
}

FileStamp FileStamp::ofDescriptor(int fd)
{
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FileStamp();
    return fromStat(st);
}

namespace FileDigest {

void Hasher::add(const char *data, qint64 size)
{
    if (!data || size <= 0)
        return;
    m_size += size;
    if (!m_partial.isEmpty()) {
        // The pending tail is topped up to a full block first, so blocks always start at multiples
        // of kBlock however the input was split.
        const qint64 n = std::min(size, kBlock - qint64(m_partial.size()));
        m_partial.append(data, n);
        data += n;
        size -= n;
        if (m_partial.size() < kBlock)
            return;
        m_hash = qHashBits(m_partial.constData(), size_t(kBlock), m_hash);
        m_partial.clear();
    }
    for (; size >= kBlock; data += kBlock, size -= kBlock)
        m_hash = qHashBits(data, size_t(kBlock), m_hash);
    if (size > 0) {
        m_partial.reserve(kBlock);
        m_partial.append(data, size);
    }
}

QByteArray Hasher::result() const
{
    const size_t hash =
        m_partial.isEmpty() ? m_hash : qHashBits(m_partial.constData(), size_t(m_partial.size()), m_hash);
    // one 64-bit hash and the size: a change that keeps both is not to be feared
    return QByteArray::number(m_size) + ':' + QByteArray::number(quint64(hash));
}

QByteArray ofBytes(const char *data, qint64 size)
{
    Hasher hasher;
    hasher.add(data, size);
    return hasher.result();
}

QByteArray ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = file.size();
    // If the file cannot be opened the result is empty, whereas an empty file still gives "0:" and
    // a hash. If mapping fails, the bytes are read instead.
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped)
        return ofBytes(reinterpret_cast<const char *>(mapped), size);
    const QByteArray read = file.readAll();
    return ofBytes(read.constData(), read.size());
}

} // namespace FileDigest
