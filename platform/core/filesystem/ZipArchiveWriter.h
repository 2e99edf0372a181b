#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

struct zip;
struct zip_source;
class QIODevice;

namespace quorin::core::filesystem {

// A zip archive assembled in memory, entries in the order they are added, and written out whole by
// WriteTo. libzip reads an entry's data only when the archive is closed, so every entry is kept until
// then. Failures of libzip are IOException; the archive is discarded by the destructor when WriteTo
// was never reached or failed.
class ZipArchiveWriter
{
public:
    ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter &) = delete;
    ZipArchiveWriter &operator=(const ZipArchiveWriter &) = delete;
    ~ZipArchiveWriter();

    // How hard deflate works on an entry: Smallest is the library's default, its best compression;
    // Fastest its quickest level, for a large part written while someone waits (on text about four
    // times as fast, for a fifth more bytes).
    enum class Deflate { Smallest, Fastest };

    // Adds an entry compressed with deflate.
    void AddDeflated(const QString &name, QByteArray data, Deflate effort = Deflate::Smallest);
    // Adds an entry kept as it is (for data that is compressed already, such as PNG).
    void AddStored(const QString &name, QByteArray data);

    // Closes the archive and writes its bytes to output; the writer holds nothing afterwards.
    void WriteTo(QIODevice &output);

private:
    void Add(const QString &name, QByteArray data, int method, quint32 level);
    [[noreturn]] void Fail(const QString &step) const;

    zip *m_zip = nullptr;
    zip_source *m_target = nullptr; // the in-memory buffer the archive is written into
    std::deque<QByteArray> m_entries; // a deque never moves what it holds
};

} // namespace quorin::core::filesystem
