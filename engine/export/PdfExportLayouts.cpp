#include "engine/export/PdfExportLayouts.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/export/PdfExportExcel.h"
#include "engine/export/PdfExportJson.h"
#include "engine/export/PdfExportText.h"
#include "engine/export/PdfExportWord.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

void Utf8(QIODevice &output, const QString &text)
{
    creation::PdfImageExport::WriteAll(output, text.toUtf8());
}

// Whether the format's writer reads the text lines of a page (Excel and plain text, which is also written
// for values outside the list); the others read its blocks and tables only.
bool ReadsLines(PdfExportFormat format)
{
    return format != PdfExportFormat::WordText && format != PdfExportFormat::Html && format != PdfExportFormat::Markdown
        && format != PdfExportFormat::Json;
}

// The pages' layouts, counted into result as they are read. What the writer does not read is let go page
// by page (no writer reads the words of a line), which keeps a long document's export a fraction of the
// size.
std::vector<PdfPageLayout> ReadLayouts(const PdfDocument &document, const std::vector<int> &pages,
    PdfExportFormat format, PdfExportResult &result, const std::stop_token &cancellation)
{
    const bool keepLines = ReadsLines(format);
    std::vector<PdfPageLayout> layouts;
    layouts.reserve(pages.size());
    for (const int page : pages) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        PdfPageLayout layout = document.GetPageLayout(page);
        result.Tables += static_cast<int>(layout.Tables.size());
        result.PagesWithoutText += layout.HasText() ? 0 : 1;
        if (keepLines) {
            for (PdfTextLine &line : layout.Lines) {
                std::vector<PdfWord>().swap(line.Words);
            }
        } else {
            std::vector<PdfTextLine>().swap(layout.Lines);
        }
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

void WriteLayouts(
    const PdfDocument &document, PdfExportFormat format, const std::vector<PdfPageLayout> &layouts, QIODevice &output)
{
    switch (format) {
    case PdfExportFormat::WordText:
        WordText(layouts, output);
        return;
    case PdfExportFormat::Excel:
        Excel(layouts, output);
        return;
    case PdfExportFormat::Html:
        Utf8(output, Html(layouts, document.GetInfo().Title));
        return;
    case PdfExportFormat::Markdown:
        Utf8(output, Markdown(layouts));
        return;
    case PdfExportFormat::Json:
        creation::PdfImageExport::WriteAll(output, PdfExportJson::Serialize(Structure(document, layouts)));
        return;
    default:
        Utf8(output, PlainText(layouts));
        return;
    }
}

} // namespace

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

void Write(const QString &path, const std::function<void(QIODevice &output)> &write)
{
    if (path.trimmed().isEmpty()) {
        throw PdfException(PdfError::WriteFailed, QStringLiteral("No output file."));
    }
    creation::PdfImageExport::WriteAtomic(path, write);
}

bool WritesLayouts(PdfExportFormat format)
{
    return format != PdfExportFormat::PowerPointPictures && format != PdfExportFormat::WordPictures;
}

PdfExportResult ExportLayouts(
    const PdfDocument &document, const PdfExportRequest &request, std::stop_token cancellation)
{
    const std::vector<int> pages = SelectPages(document, request.Pages);
    PdfExportResult result;
    result.Pages = static_cast<int>(pages.size());
    const std::vector<PdfPageLayout> layouts = ReadLayouts(document, pages, request.Format, result, cancellation);
    Write(request.Output, [&](QIODevice &output) { WriteLayouts(document, request.Format, layouts, output); });
    return result;
}

} // namespace quorin::pdfengine::conversion::PdfExport
