#include "engine/export/PdfExport.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/export/PdfExportExcel.h"
#include "engine/export/PdfExportJson.h"
#include "engine/export/PdfExportText.h"
#include "engine/export/PdfExportWord.h"
#include "engine/export/PdfPowerPoint.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Errors.h"

#include <algorithm>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

constexpr int minDpi = 72;
constexpr int maxDpi = 300;

std::vector<int> SelectPages(const PdfDocument &document, const std::vector<int> &requested)
{
    const int count = document.PageCount();
    std::vector<int> pages;
    if (requested.empty()) {
        for (int i = 0; i < count && i < MaxPages; ++i) {
            pages.push_back(i);
        }
    } else {
        for (const int index : requested) {
            if (index >= 0 && index < count && pages.size() < size_t(MaxPages)) {
                pages.push_back(index);
            }
        }
    }
    if (pages.empty()) {
        throw PdfException(PdfError::PageNotFound, QStringLiteral("Choose at least one page."));
    }
    return pages;
}

void RequireOutput(const QString &path)
{
    if (path.trimmed().isEmpty()) {
        throw PdfException(PdfError::WriteFailed, QStringLiteral("No output file."));
    }
}

void Write(const QString &path, const creation::PdfImageExport::ContentWriter &write)
{
    RequireOutput(path);
    creation::PdfImageExport::WriteAtomic(path, write);
}

// The bytes of a text format, built before the file is opened: a failure while reading the document
// information or the outline then leaves no partial file behind.
QByteArray TextOutput(const PdfDocument &document, PdfExportFormat format, const std::vector<PdfPageLayout> &layouts)
{
    switch (format) {
    case PdfExportFormat::Html:
        return Html(layouts, document.GetInfo().Title).toUtf8();
    case PdfExportFormat::Markdown:
        return Markdown(layouts).toUtf8();
    case PdfExportFormat::Json:
        return PdfExportJson::Serialize(Structure(document, layouts));
    default:
        return PlainText(layouts).toUtf8();
    }
}

std::vector<PdfPageLayout> ReadLayouts(
    const PdfDocument &document, const std::vector<int> &pages, const std::stop_token &cancellation)
{
    std::vector<PdfPageLayout> layouts;
    layouts.reserve(pages.size());
    for (const int page : pages) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        layouts.push_back(document.GetPageLayout(page));
    }
    return layouts;
}

void WriteLayouts(
    const PdfDocument &document, const PdfExportRequest &request, const std::vector<PdfPageLayout> &layouts)
{
    if (request.Format == PdfExportFormat::WordText) {
        Write(request.Output, [&](QIODevice &output) { WordText(layouts, output); });
    } else if (request.Format == PdfExportFormat::Excel) {
        Write(request.Output, [&](QIODevice &output) { Excel(layouts, output); });
    } else {
        RequireOutput(request.Output);
        const QByteArray bytes = TextOutput(document, request.Format, layouts);
        Write(request.Output, [&](QIODevice &output) { creation::PdfImageExport::WriteAll(output, bytes); });
    }
}

} // namespace

PdfExportResult Export(const PdfDocument &document, const PdfExportRequest &request, std::stop_token cancellation)
{
    const std::vector<int> pages = SelectPages(document, request.Pages);
    PdfExportResult result;
    result.Pages = static_cast<int>(pages.size());
    const int dpi = std::clamp(request.Dpi, minDpi, maxDpi);
    if (request.Format == PdfExportFormat::PowerPointPictures) {
        Write(request.Output,
            [&](QIODevice &output) { PdfPowerPoint::Write(document, pages, dpi, output, cancellation); });
        return result;
    }
    if (request.Format == PdfExportFormat::WordPictures) {
        Write(request.Output, [&](QIODevice &output) { WordPictures(document, pages, dpi, output, cancellation); });
        return result;
    }
    const std::vector<PdfPageLayout> layouts = ReadLayouts(document, pages, cancellation);
    for (const PdfPageLayout &layout : layouts) {
        result.Tables += static_cast<int>(layout.Tables.size());
        result.PagesWithoutText += layout.HasText() ? 0 : 1;
    }
    WriteLayouts(document, request, layouts);
    return result;
}

} // namespace quorin::pdfengine::conversion::PdfExport
