#include "core/Datapacket.h"

#include "core/FileErrors.h"
#include "core/Pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

namespace {

QString tr(const char *s)
{
    return QCoreApplication::translate("Datapacket", s);
}

QString fileError(const QString &path, const QString &reason)
{
    return tr("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), reason);
}

// A large file's bytes in memory mapped for them and prepared at once
// (Pages::prepare).
class FileBytes
{
public:
    FileBytes() = default;
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;
    ~FileBytes() { release(); }

    // false on a read error (the file's error says which)
    bool read(QFile &file)
    {
        constexpr size_t kPage = 2 << 20;
        const qint64 size = file.size();
        if (size >= qint64(Pages::kLarge)) {
            // one byte more than the file: a file grown meanwhile is noticed
            m_capacity = (size_t(size) + 1 + kPage - 1) / kPage * kPage;
            void *m = mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m != MAP_FAILED) {
                m_data = static_cast<char *>(m);
                Pages::prepare(m_data, m_capacity);
                qint64 got = 0;
                while (got < qint64(m_capacity)) {
                    const qint64 n = file.read(m_data + got, qint64(m_capacity) - got);
                    if (n < 0)
                        return false;
                    if (n == 0)
                        break;
                    got += n;
                }
                if (got < qint64(m_capacity)) {
                    m_size = got;
                    return true;
                }
                release(); // grown past the room: the plain way
                if (!file.seek(0))
                    return false;
            }
        }
        m_plain = file.readAll();
        return file.error() == QFileDevice::NoError;
    }
    // valid while this lives
    QByteArray bytes() const { return m_data ? QByteArray::fromRawData(m_data, m_size) : m_plain; }

private:
    void release()
    {
        if (m_data)
            munmap(m_data, m_capacity);
        m_data = nullptr;
        m_size = 0;
    }

    char *m_data = nullptr;
    size_t m_capacity = 0;
    qsizetype m_size = 0;
    QByteArray m_plain;
};

} // namespace

namespace Datapacket {

ReadFile read(const QString &path, bool withDigest)
{
    ReadFile out;
    out.path = path;
    QFile file(path);
    const auto failed = [&] {
        out.error = tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                        .arg(QDir::toNativeSeparators(path), FileErrors::reason(file));
        return std::move(out);
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failed();
    out.stamp = FileStamp::ofDescriptor(file.handle());

    // Piece by piece first: a buffer of the whole file would cost more in
    // fresh memory than the reading itself.
    FileDigest::Hasher hasher;
    const ReadPiece more = [&](char *to, qint64 room) -> qint64 {
        qint64 got = 0;
        while (got < room) {
            const qint64 n = file.read(to + got, room - got);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += n;
        }
        if (withDigest)
            hasher.add(to, got);
        return got;
    };
    switch (parseStreamed(more, file.size(), &out.packet)) {
    case Streamed::Parsed:
        if (withDigest) {
            // whatever follows the end of the packet counts too
            char rest[4096];
            for (qint64 n; (n = more(rest, sizeof rest)) > 0;) {}
            if (file.error() != QFileDevice::NoError)
                return failed();
            out.digest = hasher.result();
        }
        out.ok = true;
        return out;
    case Streamed::ReadFailed:
        return failed();
    case Streamed::WholeFileNeeded:
        break;
    }
    out.packet = DataPacket();
    if (!file.seek(0))
        return failed();
    FileBytes buffer;
    const bool complete = buffer.read(file);
    QByteArray bytes = buffer.bytes();
    if (!complete)
        return failed();
    if (withDigest)
        out.digest = FileDigest::ofBytes(bytes.constData(), bytes.size());
    QString problem;
    const bool parsed = parseRecords(bytes, &out.packet, &problem);
    bytes = QByteArray(); // the cells hold it all now
    if (!parsed) {
        out.error =
            tr("Die Datei „%1“ ist keine gültige Tabellendatei: %2.").arg(QDir::toNativeSeparators(path), problem);
        return out;
    }
    out.ok = true;
    return out;
}

bool take(Table &table, ReadFile &&file, QString *error)
{
    if (!file.ok) {
        if (error)
            *error = file.error;
        return false;
    }
    QString problem;
    if (!apply(table, std::move(file.packet), &problem)) {
        if (error)
            *error =
                tr("Die Datei „%1“ passt nicht zur Tabelle: %2.").arg(QDir::toNativeSeparators(file.path), problem);
        return false;
    }
    return true;
}

bool readFile(Table &table, const QString &path, QString *error)
{
    return take(table, read(path), error);
}

namespace {

// len bytes of fd at offset into dst; false when the file ends sooner or
// cannot be read
bool readAt(int fd, qint64 offset, char *dst, qint64 len)
{
    while (len > 0) {
        const ssize_t n = pread(fd, dst, size_t(len), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        dst += n;
        offset += n;
        len -= n;
    }
    return true;
}

// size bytes of fd (from its start) to out; readable false when fd ended
// sooner or could not be read
bool copyBytes(int fd, qint64 size, QIODevice &out, bool *readable)
{
    QByteArray piece(qsizetype(std::min<qint64>(size, qint64(1) << 20)), Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += piece.size()) {
        const qint64 n = std::min<qint64>(piece.size(), size - at);
        if (!readAt(fd, at, piece.data(), n)) {
            *readable = false;
            return false;
        }
        if (!FileErrors::writeAll(out, piece.constData(), n))
            return false;
    }
    return true;
}

} // namespace

bool writeFile(const Table &table, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileError(path, FileErrors::reason(file));
        return false;
    }
    QString reason;
    if (!write(table, file, &reason)) {
        file.cancelWriting();
        if (error)
            *error = fileError(path, reason);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = fileError(path, FileErrors::reason(file));
        return false;
    }
    return true;
}

bool save(Table &table, QString *error)
{
    // a table that could not be read holds nothing: its file must stay as it is
    if (!table.isActive())
        return true;
    // nor does one that never read its file: its rows are not the file's data
    if (!table.holdsFile() && QFileInfo::exists(table.fileName())) {
        if (error)
            *error = tr("Die Datei „%1“ wird nicht überschrieben: Die Tabelle ist nicht aus ihr gelesen worden.")
                         .arg(QDir::toNativeSeparators(table.fileName()));
        return false;
    }
    if (!table.checkBrowseMode(error))
        return false;
    table.compactTexts();
    const QString path = table.fileName();
    // The file is still the one our last write left: when nothing changed
    // since, its bytes are what serializing would give again; else the rows
    // not stored into since are copied from it.
    const Table::WrittenFile &last = table.writtenFile();
    const bool unchanged = last.generation == table.generation();
    QFile before(path);
    const bool haveBefore = last.path == path && last.stamp.exists && last.stamp.size > 0 &&
        (unchanged || (last.storeId == table.storeId() && !last.rows.empty())) && FileStamp::of(path) == last.stamp &&
        before.open(QIODevice::ReadOnly) && FileStamp::ofDescriptor(before.handle()) == last.stamp;
    Table::WrittenFile now;
    bool copied = false;
    if (haveBefore && unchanged) {
        // the same bytes again, piece by piece; a file that cannot be read
        // as long as it was written is serialized instead
        QSaveFile file(path);
        bool readable = true;
        if (file.open(QIODevice::WriteOnly) && copyBytes(before.handle(), last.stamp.size, file, &readable) &&
            file.commit()) {
            copied = true;
            now = last;
        } else {
            file.cancelWriting();
            if (readable) {
                if (error)
                    *error = fileError(path, FileErrors::reason(file));
                return false;
            }
        }
    }
    if (!copied) {
        Reuse reuse;
        if (haveBefore) {
            reuse.last = &last;
            reuse.size = last.stamp.size;
            // read where the rows are, straight into the new bytes
            reuse.read = [fd = before.handle()](qint64 offset, char *dst, qint64 len) {
                return readAt(fd, offset, dst, len);
            };
        }
        // written piece by piece: no buffer of the whole file
        auto stream = [&](const Reuse *from, bool *copyFailed) {
            QSaveFile file(path);
            const Sink sink = [&file](const char *data, qsizetype size) {
                return FileErrors::writeAll(file, data, size);
            };
            QByteArray buffer;
            if (file.open(QIODevice::WriteOnly) && serializeTo(table, from, &now, &sink, &buffer, copyFailed) &&
                file.commit())
                return true;
            if (error && !*copyFailed)
                *error = fileError(path, FileErrors::reason(file));
            file.cancelWriting();
            return false;
        };
        bool copyFailed = false;
        if (!stream(&reuse, &copyFailed) && !(copyFailed && stream(nullptr, &copyFailed)))
            return false;
        // from now on every row stored into is written anew
        table.watchStoredRows();
    }
    now.generation = table.generation();
    now.path = path;
    now.stamp = FileStamp::of(path);
    table.setWrittenFile(std::move(now));
    table.setModified(false);
    table.setHoldsFile(true);
    return true;
}

bool close(Table &table, QString *error)
{
    if (!table.isActive())
        return true;
    // an open record is posted first, so closing never drops what was typed
    if (!table.checkBrowseMode(error))
        return false;
    if (!table.fileName().isEmpty() && (table.isModified() || !QFileInfo::exists(table.fileName()))) {
        if (!save(table, error))
            return false;
    }
    table.closeWithoutSaving();
    return true;
}

bool load(Table &table, QString *error)
{
    return load(table, ReadFile(), error);
}

bool load(Table &table, ReadFile &&file, QString *error)
{
    // a missing file is written first (empty), so it reads back as an empty table
    if (!table.isActive() && !QFileInfo::exists(table.fileName()))
        table.open();
    if (!close(table, error))
        return false;
    // what was read is stale when the file was replaced since (closing may
    // have written it)
    const bool current =
        file.path == table.fileName() && file.stamp.exists && file.stamp == FileStamp::of(table.fileName());
    if (!(current ? take(table, std::move(file), error) : readFile(table, table.fileName(), error))) {
        table.closeWithoutSaving();
        return false;
    }
    table.setHoldsFile(true);
    return true;
}

} // namespace Datapacket
