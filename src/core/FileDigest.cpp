#include "core/FileDigest.h"

#include <QFile>
#include <QHashFunctions>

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

QByteArray ofBytes(const char *data, qint64 size)
{
    const size_t bytes = data && size > 0 ? size_t(size) : 0;
    // one 64-bit hash and the size: a change that keeps both is not to be feared
    return QByteArray::number(size) + ':' + QByteArray::number(quint64(qHashBits(data, bytes, 0x9e3779b97f4a7c15ull)));
}

QByteArray ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped)
        return ofBytes(reinterpret_cast<const char *>(mapped), size);
    const QByteArray read = file.readAll();
    return ofBytes(read.constData(), read.size());
}

} // namespace FileDigest
