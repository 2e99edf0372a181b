// The engine as the host fuzz target sees it: a stand-in linked in place of the real one, so that the
// target exercises the host's request loop, its readers and its replies on arbitrary bytes without
// touching files. Opening "fuzz.pdf" gives a document of two pages whose answers are small and fixed;
// every other path, and every call that would read or write a file, fails as a damaged file would.
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/PdfCreator.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/worker/PdfComposePipeline.h"
#include "engine/worker/PdfTools.h"
#include "engine/worker/PdfWorkerPending.h"
#include "engine/worker/SharedRenderMemory.h"

#include <QIODevice>

namespace quorin::pdfengine {

// Empty, but it must be a complete type here, since Open creates one and the destructor deletes it
// through the unique_ptr.
struct PdfDocument::Impl {
};

namespace {

// Valid page indexes are therefore 0 and 1.
constexpr int stubPages = 2;

// The noreturn mark lets functions with a return type end in this call without a return statement.
[[noreturn]] void Damaged()
{
    throw PdfException(PdfError::InvalidFormat, QStringLiteral("The file is not a valid PDF or is damaged."));
}

void RequirePage(int page)
{
    if (page < 0 || page >= stubPages) {
        throw PdfException::PageNotFound(page);
    }
}

void RequireRenderSize(int width, int height)
{
    // Widened before multiplying, so large sizes cannot overflow int. 64 x 64 is 4096 and passes,
    // 65 x 64 is 4160 and throws; a rendered image thus stays within 16384 bytes.
    if (width <= 0 || height <= 0 || qint64(width) * height > 4096) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("width"), QStringLiteral("Render size is out of range."));
    }
}

} // namespace

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defined after Impl, because deleting through the unique_ptr needs the full type.
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::Open(const QString &path, const std::optional<QString> &)
{
    // The match is exact and the password is ignored, so opening depends on the path alone.
    if (path != QStringLiteral("fuzz.pdf")) {
        Damaged();
    }
    return std::make_unique<PdfDocument>(std::make_unique<Impl>());
}

std::vector<PdfPageSize> PdfDocument::GetPageSizes() const
{
    return std::vector<PdfPageSize>(stubPages, PdfPageSize {612, 792});
}

PdfDocumentInfo PdfDocument::GetInfo() const
{
    return PdfDocumentInfo {};
}

QByteArray PdfDocument::RenderBgra(int page, int width, int height, int) const
{
    RequirePage(page);
    RequireRenderSize(width, height);
    // Four bytes per pixel, all 0xFF: opaque white.
    return QByteArray(qsizetype(width) * height * 4, '\xff');
}

// Applies the same checks as RenderBgra but leaves the target buffer untouched, so its contents
// are whatever the caller had there.
void PdfDocument::RenderBgraInto(int page, int width, int height, int, char *) const
{
    RequirePage(page);
    RequireRenderSize(width, height);
}

QString PdfDocument::GetPageText(int page) const
{
    RequirePage(page);
    return QStringLiteral("text");
}

PdfPageText PdfDocument::GetPageCharacters(int page) const
{
    RequirePage(page);
    // Two characters and two rectangles, one for each.
    return PdfPageText {QStringLiteral("ab"), {PdfRect {}, PdfRect {}}};
}

PdfPageGeometry PdfDocument::GetPageGeometry(int page) const
{
    RequirePage(page);
    return PdfPageGeometry {};
}

std::vector<PdfFormField> PdfDocument::GetFormFields(std::optional<int> page) const
{
    // Without a page the request covers the whole document, so there is no index to check.
    if (page) {
        RequirePage(*page);
    }
    return {};
}

PdfSearchResult PdfDocument::Search(const QString &, bool, std::stop_token, PdfSearchTexts *, PdfSearchPages) const
{
    return PdfSearchResult {};
}

std::vector<PdfOutlineItem> PdfDocument::GetOutline() const
{
    // One entry nested in another, so that code walking the outline also meets a child. Both page
    // indexes, 0 and 1, exist in the stub document.
    return {PdfOutlineItem {QStringLiteral("one"), 0, {PdfOutlineItem {QStringLiteral("two"), 1, {}}}}};
}

namespace creation {

int PdfCreator::Create(const PdfCreateRequest &, QIODevice &, std::stop_token)
{
    Damaged();
}

QStringList PdfImageExport::Export(
    const PdfDocument &, const PdfImageExportRequest &, const QString &, const QString &, std::stop_token)
{
    Damaged();
}

} // namespace creation

namespace worker {

PdfComposeResult ComposePdf(
    const std::vector<const PdfDocument *> &, const std::vector<PdfPagePlan> &, const std::vector<PdfPageEdit> &)
{
    Damaged();
}

// Throws for every argument, so no render memory is ever handed out here. The destructor and Map
// are still defined because the class declares them and the linker may need them.
std::unique_ptr<SharedRenderMemory> SharedRenderMemory::Open(qint64, qint32)
{
    throw core::InvalidOperationException(QStringLiteral("No render memory here."));
}

SharedRenderMemory::~SharedRenderMemory() = default;

char *SharedRenderMemory::Map(qsizetype)
{
    throw core::InvalidOperationException(QStringLiteral("No render memory here."));
}

namespace PdfWorkerPending {

std::vector<PdfMark> GetMarks(const PdfDocument &, int page)
{
    // A bad page fails as it does in the document's own calls; a valid one has no marks.
    RequirePage(page);
    return {};
}

void Protect(const ProtectRequest &)
{
    Damaged();
}

void RemoveProtection(const QString &, const QString &, const QString &)
{
    Damaged();
}

qint64 Compress(const CompressRequest &)
{
    Damaged();
}

} // namespace PdfWorkerPending

// Every tool fails alike, whatever its name or arguments, so only the host's handling of the
// failure is exercised.
QString PdfTools::Run(const PdfDocument *, const QString &, const QString &)
{
    Damaged();
}

} // namespace worker

} // namespace quorin::pdfengine
