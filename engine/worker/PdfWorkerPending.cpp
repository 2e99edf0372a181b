/*
 * Turns the plain fields of a worker request into the engine's own types and makes one engine call
 * for each. Marks come from the open document, the other operations from PdfSecurity. Nothing is
 * kept between calls or caught here, so an engine exception reaches the caller.
 */
#include "engine/worker/PdfWorkerPending.h"

#include "engine/PdfDocument.h"
#include "engine/security/PdfProtection.h"
#include "engine/security/PdfSecurity.h"
#include "platform/core/Errors.h"

#include <algorithm>

namespace quorin::pdfengine::worker::PdfWorkerPending {

std::vector<PdfMark> GetMarks(const PdfDocument &document, int page)
{
    return document.GetMarks(page);
}

void Protect(const ProtectRequest &request)
{
    // Print arrives as a bare int and is clamped before the cast: 7 becomes 2 and -1 becomes 0.
    const PdfProtection protection{
        .UserPassword = request.UserPassword,
        .OwnerPassword = request.OwnerPassword,
        .Print = static_cast<PdfPrintPermission>(std::clamp(request.Print, 0, 2)),
        .AllowCopy = request.AllowCopy,
        .AllowEdit = request.AllowEdit,
        .AllowComments = request.AllowComments,
        .AllowForms = request.AllowForms,
        .AllowAssemble = request.AllowAssemble,
    };
    PdfSecurity::Protect(request.Input, request.InputPassword.value_or(QString()), request.Output, protection);
}

void RemoveProtection(const QString &input, const QString &password, const QString &output)
{
    PdfSecurity::RemoveProtection(input, password, output);
}

qint64 Compress(const CompressRequest &request)
{
    // Level is clamped in the same way, to 0 through 3, so 9 compresses as 3.
    return PdfSecurity::Compress(request.Input, request.InputPassword.value_or(QString()), request.Output,
                                 static_cast<PdfCompression>(std::clamp(request.Level, 0, 3)), request.RemoveMetadata);
}

QByteArray RemoveUnused(const QByteArray &pdf, const std::optional<QString> &password)
{
    // The optional is passed on as it is, so no password stays distinct from an empty one.
    return PdfSecurity::RemoveUnused(pdf, password);
}

} // namespace quorin::pdfengine::worker::PdfWorkerPending
