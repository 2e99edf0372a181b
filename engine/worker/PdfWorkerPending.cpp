#include "engine/worker/PdfWorkerPending.h"

#include "engine/PdfDocument.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine::worker::PdfWorkerPending {

namespace {

[[noreturn]] void NotAvailable(const QString &what)
{
    throw core::NotSupportedException(QStringLiteral("%1 is not available yet in this version.").arg(what));
}

// The hidden-content edit acts on the saved file, not through the page edits.
} // namespace

std::vector<PdfMark> GetMarks(const PdfDocument &, int)
{
    NotAvailable(QStringLiteral("Reading marks"));
}

QString GetFormFieldsJson(const PdfDocument &, std::optional<int>)
{
    NotAvailable(QStringLiteral("Reading form fields"));
}

void Protect(const ProtectRequest &)
{
    NotAvailable(QStringLiteral("Protecting a document"));
}

void RemoveProtection(const QString &, const QString &, const QString &)
{
    NotAvailable(QStringLiteral("Removing protection"));
}

qint64 Compress(const CompressRequest &)
{
    NotAvailable(QStringLiteral("Compressing a document"));
}

QStringList ExportImages(const PdfDocument &, const ExportImagesRequest &)
{
    NotAvailable(QStringLiteral("Exporting pages as images"));
}

QString RunTool(const PdfDocument *, const QString &name, const QString &)
{
    NotAvailable(QStringLiteral("The tool \"%1\"").arg(name));
}

QByteArray ApplyFormEdits(const QByteArray &, const std::vector<PdfPageEdit> &)
{
    NotAvailable(QStringLiteral("Designing form fields"));
}

QByteArray RemoveUnused(const QByteArray &)
{
    NotAvailable(QStringLiteral("Removing unused objects"));
}

} // namespace quorin::pdfengine::worker::PdfWorkerPending
