#include "engine/worker/PdfWorkerPending.h"

#include "engine/PdfDocument.h"
#include "engine/security/PdfProtection.h"
#include "engine/security/PdfSecurity.h"
#include "platform/core/Errors.h"

#include <algorithm>

namespace quorin::pdfengine::worker::PdfWorkerPending {

namespace {

[[noreturn]] void NotAvailable(const QString &what)
{
    throw core::NotSupportedException(QStringLiteral("%1 is not available yet in this version.").arg(what));
}

// The hidden-content edit acts on the saved file, not through the page edits.
} // namespace

std::vector<PdfMark> GetMarks(const PdfDocument &document, int page)
{
    return document.GetMarks(page);
}

void Protect(const ProtectRequest &request)
{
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
    return PdfSecurity::Compress(request.Input, request.InputPassword.value_or(QString()), request.Output,
                                 static_cast<PdfCompression>(std::clamp(request.Level, 0, 3)), request.RemoveMetadata);
}

QString RunTool(const PdfDocument *, const QString &name, const QString &)
{
    NotAvailable(QStringLiteral("The tool \"%1\"").arg(name));
}

QByteArray RemoveUnused(const QByteArray &pdf)
{
    return PdfSecurity::RemoveUnused(pdf);
}

} // namespace quorin::pdfengine::worker::PdfWorkerPending
