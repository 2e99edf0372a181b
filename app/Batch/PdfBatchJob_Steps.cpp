/*
 * Turns one payload into a result written to the temp path, with the action choosing the route.
 * Compression, protection and password removal hand the worker the source path together with a
 * password. Stamps, rotations, flattening and recognition instead build a page plan and edits from
 * the open document and send both through the local ComposeAsync. The stop token goes into every
 * awaited call, and an exception from one of them passes on to the caller.
 */
#include "app/Batch/PdfBatchJob.h"

#include "engine/PdfPagePlan.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/ocr/PdfOcrRunner.h"
#include "engine/ocr/TesseractOcr.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/filesystem/CheckedFileDevice.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

// One step of a batch's plan on one open document, carried out by the worker (or, for recognition, by
// Tesseract first).

namespace lumivelle::batch {

namespace {

using quorin::pdfengine::PdfCompression;
using quorin::pdfengine::PdfFlattenEdit;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::PdfProtection;
using quorin::pdfengine::PdfTextStampEdit;
using quorin::pdfengine::StampPosition;
using quorin::pdfengine::worker::IPdfWorkerClient;
using quorin::pdfengine::worker::IRemotePdfDocument;

std::vector<int> AllPages(const IRemotePdfDocument &doc)
{
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. Pages are numbered from zero, so a count of 3 gives 0, 1, 2.
    std::vector<int> pages(static_cast<std::size_t>(std::max(doc.PageCount(), 0)));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

// Every page of the only source, in order, turned by quarterTurns.
std::vector<PdfPagePlan> Identity(const IRemotePdfDocument &doc, int quarterTurns)
{
    std::vector<PdfPagePlan> plan;
    for (const int page : AllPages(doc)) {
        plan.push_back(PdfPagePlan {0, page, quarterTurns, 0, 0});
    }
    return plan;
}

// The composed document goes straight from the worker into a new file, flushed to the disk at the end.
QCoro::Task<> ComposeAsync(std::shared_ptr<IPdfWorkerClient> worker, std::shared_ptr<IRemotePdfDocument> doc,
    std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QString temp, std::stop_token stop)
{
    // The device lives in the coroutine frame, so the pointer given to the worker stays valid
    // while this coroutine is suspended. Finish runs only after the await has succeeded; an
    // exception skips it.
    quorin::core::filesystem::CheckedFileDevice file(temp, temp);
    (void)co_await worker->ComposeAsync({doc}, std::move(plan), std::move(edits), &file, stop);
    file.Finish();
}

PdfProtection Protection(const PdfBatchPayload &step, const std::optional<PdfBatchPasswords> &secrets)
{
    // ProtectChoices fills in no passwords, so they are added here. Without secrets both are set
    // to empty texts.
    tooldialogs::ProtectSettings settings = step.ProtectChoices();
    settings.OpenPassword = secrets ? secrets->Open : QString();
    settings.PermissionsPassword = secrets ? secrets->Permissions : QString();
    return settings.Protection();
}

PdfTextStampEdit Stamp(const PdfBatchPayload &step, const IRemotePdfDocument &doc, const QString &fileName)
{
    PdfTextStampEdit stamp;
    stamp.Pages = AllPages(doc);
    stamp.Template = step.Text;
    // The payload may hold any 32-bit number, so it is forced into range before the cast: 9
    // becomes 6 and -1 becomes 0.
    stamp.Position = static_cast<StampPosition>(std::clamp(step.Position, 0, 6));
    stamp.FontSize = step.FontSize;
    stamp.Color = step.Color;
    stamp.Opacity = step.Opacity;
    stamp.Margin = 36;
    stamp.Rotation = step.Rotation;
    stamp.StartNumber = 1;
    stamp.FileName = fileName;
    // The clock is read each time a stamp is built, so files of one batch handled on either side
    // of midnight can get different values.
    stamp.Date = quorin::core::Format::DateTime(QDateTime::currentDateTime(), u"d", QLocale());
    return stamp;
}

// The text layers of every page that has no text yet, recognised by Tesseract.
QCoro::Task<std::vector<PdfPageEdit>> RecognizeAsync(
    std::shared_ptr<IRemotePdfDocument> doc, PdfBatchPayload step, std::stop_token stop)
{
    const std::optional<QString> program = quorin::pdfengine::ocr::TesseractOcr::Locate(step.Tesseract);
    if (!program) {
        throw quorin::core::FileNotFoundException(
            QStringLiteral("Tesseract was not found: choose its folder on the Batch page."));
    }
    // An absent list and an empty one are treated alike, so recognition always gets at least one
    // language.
    const QStringList languages
        = step.Languages && !step.Languages->isEmpty() ? *step.Languages : QStringList {QStringLiteral("eng")};
    // The recogniser reads its language files from a folder of its own; without one named, a private
    // folder serves this step and goes with it.
    std::optional<QTemporaryDir> ownModels;
    QString models = step.ModelFolder;
    if (models.isEmpty()) {
        // Fills the optional declared outside this block. QTemporaryDir deletes its folder when
        // destroyed, so a local one would be gone before RunAsync gets the path.
        ownModels.emplace();
        if (!ownModels->isValid()) {
            throw quorin::core::IOException(
                QStringLiteral("Could not create a folder for recognition: %1").arg(ownModels->errorString()));
        }
        models = ownModels->path();
    }
    const quorin::pdfengine::ocr::OcrRunRequest request(
        AllPages(*doc), quorin::pdfengine::ocr::OcrOptions(languages, step.OcrDpi, 3), false);
    const quorin::pdfengine::ocr::OcrRunResult result
        = co_await quorin::pdfengine::ocr::PdfOcrRunner::RunAsync(doc, *program, models, request, {}, stop);
    co_return result.Edits();
}

} // namespace

// Each case that does work ends in co_return, so the throw at the end is reached only by
// ExportImages and by numbers that match no case. A new action needs its own case here, or it is
// refused.
QCoro::Task<> PdfBatchJob::ApplyAsync(std::shared_ptr<IPdfWorkerClient> worker, PdfBatchPayload step,
    std::shared_ptr<IRemotePdfDocument> doc, QString source, QString temp, std::optional<QString> password,
    std::optional<PdfBatchPasswords> secrets, QString fileName, std::stop_token stop)
{
    switch (step.Action) {
    // Works from the source file and leaves the open document unused, as do the next two actions.
    // Level is clamped like the stamp position, so 7 becomes 3.
    case PdfBatchAction::Compress:
        (void)co_await worker->CompressAsync(
            source, password, temp, static_cast<PdfCompression>(std::clamp(step.Level, 0, 3)), step.RemoveMetadata, stop);
        co_return;
    case PdfBatchAction::Protect:
        co_await worker->ProtectAsync(source, password, temp, Protection(step, secrets), stop);
        co_return;
    case PdfBatchAction::RemovePassword:
        co_await worker->RemoveProtectionAsync(source, password.value_or(QString()), temp, stop);
        co_return;
    // Both actions use the same stamp; what sets them apart is only what the payload holds, such
    // as Text, Position and Rotation.
    case PdfBatchAction::PageNumbers:
    case PdfBatchAction::Watermark:
        co_await ComposeAsync(worker, doc, Identity(*doc, 0), {Stamp(step, *doc, fileName)}, temp, stop);
        co_return;
    case PdfBatchAction::RotateRight:
        co_await ComposeAsync(worker, doc, Identity(*doc, 1), {}, temp, stop);
        co_return;
    // Three quarter turns to the right equal one to the left: 3 x 90 = 270 degrees.
    case PdfBatchAction::RotateLeft:
        co_await ComposeAsync(worker, doc, Identity(*doc, 3), {}, temp, stop);
        co_return;
    case PdfBatchAction::Flatten:
        co_await ComposeAsync(worker, doc, Identity(*doc, 0), {PdfFlattenEdit {AllPages(*doc)}}, temp, stop);
        co_return;
    // Recognition has to finish before composing starts, because its layers are the edits.
    // Composing runs even when there are no layers, so this step still goes through to writing
    // temp.
    case PdfBatchAction::Ocr: {
        std::vector<PdfPageEdit> layers = co_await RecognizeAsync(doc, step, stop);
        co_await ComposeAsync(worker, doc, Identity(*doc, 0), std::move(layers), temp, stop);
        co_return;
    }
    case PdfBatchAction::ExportImages:
        break;
    }
    // Pictures are written by the caller; a step the application never writes is refused for this file.
    throw quorin::core::InvalidDataException(QStringLiteral("This batch step cannot be carried out."));
}

} // namespace lumivelle::batch
