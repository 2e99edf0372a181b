/*
 * Builds a zip archive in memory with libzip, then copies it to a QIODevice. AddDeflated and
 * AddStored only register entries through Add; libzip reads and compresses the bytes when WriteTo
 * closes the archive, so m_entries must keep them until then. m_zip is the open archive and also
 * the state: once it is null, adding or writing again throws. m_target is the memory buffer that
 * receives the archive, and the writer holds its own reference to it so that it can be read after
 * the close.
 */
#include "platform/core/filesystem/ZipArchiveWriter.h"

#include "platform/core/Errors.h"
#include "platform/core/SharedLibrary.h"

#include <QIODevice>

#include <zip.h>

#include <array>
#include <utility>

namespace quorin::core::filesystem {

namespace {

// libzip, with the compression and cryptography libraries it brings (libcrypto among them), is bound when
// the first archive is made rather than loaded with the program or module that links this writer: a
// worker that exports HTML or JSON never writes an archive.
constexpr auto zipLibrary = "libzip.so.4";

// The functions used, typed after libzip's own declarations (which name them without linking them).
#define QUORIN_ZIP_FUNCTIONS(X)                                                                                        \
    X(zip_close)                                                                                                       \
    X(zip_discard)                                                                                                     \
    X(zip_error_fini)                                                                                                  \
    X(zip_error_init)                                                                                                  \
    X(zip_error_strerror)                                                                                              \
    X(zip_file_add)                                                                                                    \
    X(zip_open_from_source)                                                                                            \
    X(zip_set_file_compression)                                                                                        \
    X(zip_source_buffer)                                                                                               \
    X(zip_source_buffer_create)                                                                                        \
    X(zip_source_close)                                                                                                \
    X(zip_source_error)                                                                                                \
    X(zip_source_free)                                                                                                 \
    X(zip_source_keep)                                                                                                 \
    X(zip_source_open)                                                                                                 \
    X(zip_source_read)                                                                                                 \
    X(zip_strerror)

QUORIN_LIBRARY_FUNCTIONS(ZipFunctions, QUORIN_ZIP_FUNCTIONS)

const ZipFunctions &Zip()
{
    return SharedLibrary::Bound<ZipFunctions>(QStringLiteral("The zip library"), QString::fromLatin1(zipLibrary));
}

QString Reason(zip_error_t *error)
{
    return QString::fromUtf8(Zip().zip_error_strerror(error));
}

} // namespace

ZipArchiveWriter::ZipArchiveWriter()
{
    zip_error_t error;
    Zip().zip_error_init(&error);
    m_target = Zip().zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_target) {
        // The archive frees its source when it is closed; the writer still reads the bytes afterwards.
        Zip().zip_source_keep(m_target);
        // ZIP_TRUNCATE starts from an empty archive whatever the source holds. An archive that
        // opens takes over one reference to m_target, and the other stays with the writer.
        m_zip = Zip().zip_open_from_source(m_target, ZIP_TRUNCATE, &error);
    }
    if (!m_zip) {
        // The text is copied first, because zip_error_fini may free the string it comes from.
        const QString reason = Reason(&error);
        Zip().zip_error_fini(&error);
        if (m_target) {
            Zip().zip_source_free(m_target);
        }
        throw IOException(QStringLiteral("Could not create the archive: %1.").arg(reason));
    }
    Zip().zip_error_fini(&error);
}

// An archive that was not written is discarded without output, then the writer's own reference is
// released. The entries' bytes are still alive here, since members are destroyed after this body.
// After a complete WriteTo both pointers are null and nothing is left to do.
ZipArchiveWriter::~ZipArchiveWriter()
{
    if (m_zip) {
        Zip().zip_discard(m_zip);
    }
    if (m_target) {
        Zip().zip_source_free(m_target);
    }
}

void ZipArchiveWriter::AddDeflated(const QString &name, QByteArray data, Deflate effort)
{
    // Level 0 asks for the library's default.
    Add(name, std::move(data), ZIP_CM_DEFLATE, effort == Deflate::Fastest ? 1 : 0);
}

void ZipArchiveWriter::AddStored(const QString &name, QByteArray data)
{
    Add(name, std::move(data), ZIP_CM_STORE, 0);
}

void ZipArchiveWriter::Add(const QString &name, QByteArray data, int method, quint32 level)
{
    if (!m_zip) {
        throw InvalidOperationException(QStringLiteral("The archive has been written already."));
    }
    // libzip keeps the pointer and does not copy the bytes, hence the stored entry; the final 0
    // below tells it not to free them.
    const QByteArray &bytes = m_entries.emplace_back(std::move(data));
    zip_source_t *source
        = Zip().zip_source_buffer(m_zip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    if (!source) {
        Fail(name);
    }
    // On success the archive owns the source; on failure it still belongs to this method, which
    // must free it. A name already in the archive fails here, as no overwrite flag is given.
    const zip_int64_t index = Zip().zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The reason is kept in m_zip, so Fail can still read it after the source is gone.
        Zip().zip_source_free(source);
        Fail(name);
    }
    if (Zip().zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), method, level) != 0) {
        Fail(name);
    }
}

void ZipArchiveWriter::WriteTo(QIODevice &output)
{
    if (!m_zip) {
        throw InvalidOperationException(QStringLiteral("The archive has been written already."));
    }
    // The compression happens in this call. When it fails the archive stays open, so m_zip is kept
    // for Fail to read the error and for the destructor to discard. When it succeeds the handle is
    // freed, so it must be nulled at once, and only then may the entries go.
    if (Zip().zip_close(m_zip) != 0) {
        Fail(QStringLiteral("the central directory"));
    }
    m_zip = nullptr;
    m_entries.clear();
    if (Zip().zip_source_open(m_target) != 0) {
        throw IOException(
            QStringLiteral("Could not read the archive: %1.").arg(Reason(Zip().zip_source_error(m_target))));
    }
    std::array<char, 1 << 16> chunk {};
    zip_int64_t read = 0;
    // Chunks are 65,536 bytes: an archive of 150,000 bytes comes as two full chunks and one of
    // 18,928, then 0 ends the loop. A negative count is a read error, judged after the source is
    // closed.
    while ((read = Zip().zip_source_read(m_target, chunk.data(), chunk.size())) > 0) {
        // A short write counts as a failure, since the rest of the chunk would be missing from the
        // output.
        if (output.write(chunk.data(), read) != read) {
            Zip().zip_source_close(m_target);
            throw IOException(QStringLiteral("Could not write the file: %1").arg(output.errorString()));
        }
    }
    Zip().zip_source_close(m_target);
    if (read < 0) {
        throw IOException(
            QStringLiteral("Could not read the archive: %1.").arg(Reason(Zip().zip_source_error(m_target))));
    }
    // Nulling the member keeps the destructor from releasing the reference twice. Where this
    // method throws earlier, m_target is still set and the destructor releases it.
    Zip().zip_source_free(std::exchange(m_target, nullptr));
}

// Throws in every case, so callers need no return after it. It reads the error from m_zip, so it
// may be called only while the archive is open; WriteTo therefore uses it before nulling the
// handle and takes later errors from m_target.
void ZipArchiveWriter::Fail(const QString &step) const
{
    throw IOException(QStringLiteral("Could not write %1 into the archive: %2.")
                          .arg(step, QString::fromUtf8(Zip().zip_strerror(m_zip))));
}

} // namespace quorin::core::filesystem
