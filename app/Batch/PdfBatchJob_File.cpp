#include "app/Batch/PdfBatchJob.h"

#include "engine/creation/PdfImageExportRequest.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/PathGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <exception>

// One input file of a batch: where its result goes, and its plan of steps from the input to that result.

namespace lumivelle::batch {

namespace {

using quorin::core::InvalidDataException;
using quorin::core::IOException;
using quorin::core::OperationCanceledException;
namespace filesystem = quorin::core::filesystem;

constexpr int maxNumberedName = 99'999;

// Where a file's result goes; Skip when the batch leaves an existing result alone.
struct Target {
    bool Skip = false;
    QString Output; // the PDF result
    QString PictureFolder; // the pictures, when the plan ends in a picture export
};

// The temporary files of one input, deleted when it ends however it ends. A file that cannot be deleted is
// left behind (its hidden name shows what it is) and the others are still deleted.
class TempFiles
{
public:
    explicit TempFiles(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~TempFiles()
    {
        for (const QString &path : m_paths) {
            QFile::remove(path);
        }
    }
    TempFiles(const TempFiles &) = delete;
    TempFiles &operator=(const TempFiles &) = delete;

    // A new name in the folder: a dot, 32 hexadecimal digits and ".partial".
    [[nodiscard]] QString Next()
    {
        m_paths.push_back(QDir(m_folder).filePath(
            QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QLatin1String(".partial")));
        return m_paths.back();
    }

private:
    QString m_folder;
    QStringList m_paths;
};

bool HoldsFiles(const QString &folder)
{
    return QFileInfo(folder).isDir()
        && !QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

// The first of "<folder> (1)", "<folder> (2)", … that is missing or a folder without files, so that a
// picture export under Rename never replaces the pictures of an earlier one.
QString FreePictureFolder(const QString &folder)
{
    for (int n = 1; n <= maxNumberedName; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(folder).arg(n);
        const QFileInfo info(candidate);
        if (!info.exists() || (info.isDir() && !HoldsFiles(candidate))) {
            return candidate;
        }
    }
    throw IOException(QStringLiteral("Could not find a free output folder name."));
}

Target PictureTarget(const PdfBatchPayload &p, const QString &folder)
{
    if (!HoldsFiles(folder)) {
        return Target {false, {}, folder};
    }
    switch (p.Existing) {
    case PdfBatchExisting::Skip:
        return Target {true, {}, folder};
    case PdfBatchExisting::Rename:
        return Target {false, {}, FreePictureFolder(folder)};
    default:
        return Target {false, {}, folder}; // pictures of the same names are replaced
    }
}

Target PdfTarget(const PdfBatchPayload &p, const QString &input, const QString &output)
{
    if (filesystem::PathGuard::IsSameFile(input, output)) {
        throw IOException(QStringLiteral("The output would replace the source: choose another folder or name."));
    }
    if (!QFileInfo::exists(output)) {
        return Target {false, output, {}};
    }
    switch (p.Existing) {
    case PdfBatchExisting::Skip:
        return Target {true, output, {}};
    case PdfBatchExisting::Rename:
        // A name held by anything, a folder included, is taken.
        return Target {false,
            filesystem::OutputPathResolver::Resolve(output, filesystem::CollisionPolicy::AutoRename, std::nullopt,
                [](const QString &path) { return QFileInfo::exists(path); })
                .Path,
            {}};
    default:
        break;
    }
    // Replacing the result must not destroy another input of the same batch, which may not have been
    // processed yet (or is the source of an earlier result).
    const QStringList inputs = p.Inputs.value_or(QStringList());
    if (std::any_of(inputs.cbegin(), inputs.cend(),
            [&output](const QString &other) { return filesystem::PathGuard::IsSameFile(other, output); })) {
        throw IOException(
            QStringLiteral("The output would replace another file of this batch: choose another folder or name."));
    }
    return Target {false, output, {}};
}

// The result's place, decided before any work is done. The name is made of the input's base name and the
// suffix, both kept to one plain file name, so that the result cannot land outside the output folder.
Target ResolveTarget(const PdfBatchPayload &p, const QString &folder, const QString &stem, const QString &input,
    bool exportsPictures)
{
    const QString name = filesystem::OutputPathResolver::SanitizeFileName(stem + p.Suffix.value_or(QString()));
    if (exportsPictures) {
        return PictureTarget(p, QDir(folder).filePath(name));
    }
    return PdfTarget(p, input, QDir(folder).filePath(name + QLatin1String(".pdf")));
}

quorin::pdfengine::creation::PdfImageExportRequest PictureRequest(const PdfBatchPayload &step)
{
    quorin::pdfengine::creation::PdfImageExportRequest request;
    request.Format = static_cast<quorin::pdfengine::creation::PdfImageFormat>(std::clamp(step.ImageFormat, 0, 3));
    request.Dpi = step.Dpi;
    request.Quality = step.Quality;
    return request;
}

} // namespace

QCoro::Task<bool> PdfBatchJob::RunOneAsync(
    PdfBatchPayload p, std::optional<PdfBatchPasswords> secrets, QString input, std::stop_token stop)
{
    if (!QFileInfo(input).isFile()) {
        throw quorin::core::FileNotFoundException(QStringLiteral("The file no longer exists."));
    }
    const QString folder = QDir::cleanPath(p.OutputFolder.value_or(QString()));
    const QString fileName = QFileInfo(input).fileName();
    const QString stem = filesystem::OutputPathResolver::SanitizeFileName(QFileInfo(input).completeBaseName());
    const std::vector<PdfBatchPayload> plan = p.Plan();
    const Target target
        = ResolveTarget(p, folder, stem, input, plan.back().Action == PdfBatchAction::ExportImages);
    if (target.Skip) {
        co_return false;
    }

    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> worker = Worker();
    TempFiles temps(folder);
    QString current = input;
    std::optional<QString> currentPassword;
    if (secrets && !secrets->Input.isEmpty()) {
        currentPassword = secrets->Input;
    }
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const PdfBatchPayload &step = plan[k];
        if (stop.stop_requested()) {
            throw OperationCanceledException();
        }
        if (PdfBatchPayload::IsFinal(step.Action) && k + 1 < plan.size()) {
            throw InvalidDataException(QStringLiteral("Saving pictures and adding a password must be the last step."));
        }
        const bool firstRemoval = step.Action == PdfBatchAction::RemovePassword && k == 0 && secrets
            && !secrets->Permissions.isEmpty();
        const std::optional<QString> stepPassword = firstRemoval ? std::optional(secrets->Permissions) : currentPassword;
        const std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> doc
            = co_await worker->OpenAsync(current, stepPassword, stop);
        const QString next = step.Action == PdfBatchAction::ExportImages ? QString() : temps.Next();
        std::exception_ptr failure;
        try {
            if (step.Action == PdfBatchAction::ExportImages) {
                (void)co_await doc->ExportImagesAsync(PictureRequest(step), target.PictureFolder, stem, stop);
            } else {
                co_await ApplyAsync(worker, step, doc, current, next, stepPassword, secrets, fileName, stop);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        co_await doc->DisposeAsync();
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (step.Action == PdfBatchAction::ExportImages) {
            co_return true;
        }
        current = next;
        if (step.Action == PdfBatchAction::RemovePassword) {
            currentPassword.reset();
        }
    }
    // A rename within the output folder; without Replace, a file that took the name meanwhile is kept.
    if (p.Existing == PdfBatchExisting::Replace) {
        filesystem::MoveReplace(current, target.Output);
    } else {
        filesystem::MoveNoReplace(current, target.Output);
    }
    co_return true;
}

} // namespace lumivelle::batch
