#include "engine/security/PdfSecurity.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/security/PdfImageDedupe.h"
#include "engine/security/PdfWorkFolder.h"
#include "engine/writing/PdfSanitizer.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <memory>
#include <utility>

namespace quorin::pdfengine::PdfSecurity {

namespace {

// A name of its own beside file, so that the finished result can replace file in one rename.
QString PartialBeside(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    return QDir(folder).filePath(
        QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".partial"));
}

QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::IOException(QStringLiteral("Could not read the document: %1").arg(file.errorString()));
    }
    return file.readAll();
}

QString SaveOutput()
{
    return QString::fromLatin1(native::Qpdf::SaveOutput);
}

// A new file that qpdf reads next: written through the atomic writer, so that a full disk cannot hand
// qpdf a cut-off copy, which it would quietly rebuild into a document with pages missing.
void WriteNew(const QString &path, const core::filesystem::AtomicFileWriter::ContentWriter &write)
{
    core::filesystem::AtomicFileWriter::Write(path, write, false);
}

void WriteWhole(const QString &path, const QByteArray &bytes)
{
    core::filesystem::AtomicFileWriter::WriteAllBytes(path, bytes, false);
}

int MergeInto(const QString &file, const QString &workDir)
{
    const PdfImageDedupe::Prepared prepared = PdfImageDedupe::Prepare(file, workDir);
    if (!prepared.Update) {
        return 0;
    }
    RunToFile({QStringLiteral("qpdf"), file, QStringLiteral("--update-from-json=") + *prepared.Update,
                  QStringLiteral("--object-streams=generate"), QStringLiteral("--compression-level=9"),
                  QStringLiteral("--"), SaveOutput()},
        file);
    return prepared.Merged;
}

// Removes a partial file when it goes, whatever happened; a failure to remove it is ignored.
class PartialFile
{
public:
    explicit PartialFile(QString path)
        : m_path(std::move(path))
    { }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;
    ~PartialFile() { QFile::remove(m_path); }

    [[nodiscard]] const QString &Path() const noexcept { return m_path; }

private:
    QString m_path;
};

// Brings over-resolved pictures of an unencrypted input down to the level's resolution and quality
// and saves the result at partial. False, with nothing written, when nothing was replaced (or the
// input is encrypted), so that qpdf works on the input itself.
bool Downsample(const QString &input, const QString &partial, PdfCompression level)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::Open(input);
    if (document->GetInfo().IsEncrypted || document->DownsampleImages(TargetDpi(level), JpegQuality(level)) == 0) {
        return false;
    }
    WriteNew(partial, [&document](QIODevice &output, std::stop_token) { document->Save(output); });
    return true;
}

// qpdf 11 has no way to drop the metadata while it rewrites, so the engine's sanitiser drops it first, into a
// partial copy that the rewrite then reads; the rewrite keeps only what the newest revision refers to.
template<typename Rewrite>
std::int64_t WithoutMetadata(const QString &input, const QString &password, const QString &output, Rewrite rewrite)
{
    const PartialFile stripped(PartialBeside(output));
    const std::optional<QString> open = password.isEmpty() ? std::nullopt : std::optional<QString>(password);
    WriteWhole(stripped.Path(), writing::PdfSanitizer::RemoveMetadata(ReadWhole(input), open));
    return rewrite(stripped.Path());
}

// The merge is an extra: when qpdf, the file system or the dump's JSON lets it down, the file keeps
// the content it had and nothing was merged.
int TryMerge(const QString &file)
{
    if (!PdfImageDedupe::MayHaveDuplicates(file)) {
        return 0; // nothing to merge: no dump, no working folder
    }
    try {
        // Private, and removed with everything in it when the merge is over.
        const PdfWorkFolder work(PdfWorkFolder::DedupePrefix);
        return MergeInto(file, work.Path());
    } catch (const PdfException &) {
    } catch (const core::IOException &) {
    } catch (const core::UnauthorizedAccessException &) {
    } catch (const core::InvalidDataException &) {
    } catch (const nlohmann::json::exception &) {
    }
    return 0;
}

} // namespace

int TargetDpi(PdfCompression level) noexcept
{
    switch (level) {
    case PdfCompression::Balanced:
        return 200;
    case PdfCompression::Strong:
        return 150;
    default:
        return 100;
    }
}

int JpegQuality(PdfCompression level) noexcept
{
    switch (level) {
    case PdfCompression::Balanced:
        return 80;
    case PdfCompression::Strong:
        return 60;
    default:
        return 40;
    }
}

QStringList CompressArguments(
    const QString &input, const QString &password, const QString &output, PdfCompression level)
{
    QStringList arguments {QStringLiteral("qpdf"), input};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("--password=") + password;
    }
    arguments << QStringLiteral("--object-streams=generate") << QStringLiteral("--recompress-flate")
              << QStringLiteral("--compression-level=9") << QStringLiteral("--remove-unreferenced-resources=yes");
    if (level != PdfCompression::Lossless) {
        arguments << QStringLiteral("--optimize-images") << QStringLiteral("--oi-min-area=40000");
    }
    arguments << QStringLiteral("--") << output;
    return arguments;
}

std::int64_t CompressWithQpdf(
    const QString &input, const QString &password, const QString &output, PdfCompression level, bool removeMetadata)
{
    if (removeMetadata) {
        return WithoutMetadata(input, password, output,
            [&](const QString &stripped) { return CompressWithQpdf(stripped, password, output, level, false); });
    }
    RunToFile(CompressArguments(input, password, SaveOutput(), level), output);
    if (password.isEmpty()) {
        MergeDuplicatePictures(output);
    }
    return QFileInfo(output).size();
}

std::int64_t Compress(
    const QString &input, const QString &password, const QString &output, PdfCompression level, bool removeMetadata)
{
    if (removeMetadata) {
        return WithoutMetadata(input, password, output,
            [&](const QString &stripped) { return Compress(stripped, password, output, level, false); });
    }
    // An input given with a password is left to qpdf alone.
    if (level != PdfCompression::Lossless && password.isEmpty()) {
        const PartialFile partial(PartialBeside(output));
        if (Downsample(input, partial.Path(), level)) {
            return CompressWithQpdf(partial.Path(), {}, output, level, removeMetadata);
        }
    }
    return CompressWithQpdf(input, password, output, level, removeMetadata);
}

int MergeDuplicatePictures(const QString &file)
{
    return TryMerge(file);
}

QByteArray RemoveUnused(const QByteArray &pdf, const std::optional<QString> &password)
{
    if (pdf.isNull()) {
        throw core::ArgumentNullException(QStringLiteral("pdf"));
    }
    const PdfWorkFolder work(PdfWorkFolder::QpdfPrefix);
    const QString in = work.FilePath(QStringLiteral("in.pdf"));
    WriteWhole(in, pdf);
    QStringList arguments {QStringLiteral("qpdf"), in};
    if (password && !password->isEmpty()) {
        arguments << QStringLiteral("--password=") + *password;
    }
    arguments << QStringLiteral("--remove-unreferenced-resources=yes") << QStringLiteral("--object-streams=generate")
              << QStringLiteral("--") << SaveOutput();
    // The rewrite is kept in memory: no file of qpdf's own making is ever read back.
    QByteArray rewritten;
    QBuffer output(&rewritten);
    output.open(QIODevice::WriteOnly);
    RunInto(arguments, output);
    return rewritten;
}

} // namespace quorin::pdfengine::PdfSecurity
