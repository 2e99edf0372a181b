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

#include <algorithm>
#include <memory>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

// What a format keeps of each page's layout while the pages are read, and the output it writes once all
// of them are read (a cancellation or a failing page leaves no output). Word text, HTML and JSON turn each
// page into its part of the output as it arrives, so a long document's text is held once, as the bytes
// it becomes; the other formats keep the layouts their writer reads.
class LayoutOutput
{
public:
    virtual ~LayoutOutput() = default;
    virtual void Add(PdfPageLayout layout) = 0;
    virtual void WriteTo(QIODevice &output) = 0;
};

// Excel, Markdown and plain text, written from the layouts at the end. What the writer does not read is
// let go page by page (no writer reads the words of a line).
class KeptLayouts final : public LayoutOutput
{
public:
    explicit KeptLayouts(PdfExportFormat format)
        : m_format(format)
    { }

    void Add(PdfPageLayout layout) override
    {
        if (m_format == PdfExportFormat::Markdown) {
            std::vector<PdfTextLine>().swap(layout.Lines);
        } else {
            for (PdfTextLine &line : layout.Lines) {
                std::vector<PdfWord>().swap(line.Words);
            }
        }
        m_layouts.push_back(std::move(layout));
    }

    void WriteTo(QIODevice &output) override
    {
        if (m_format == PdfExportFormat::Excel) {
            Excel(m_layouts, output);
        } else if (m_format == PdfExportFormat::Markdown) {
            creation::PdfImageExport::WriteAll(output, Markdown(m_layouts).toUtf8());
        } else {
            creation::PdfImageExport::WriteAll(output, PlainText(m_layouts).toUtf8());
        }
    }

private:
    PdfExportFormat m_format;
    std::vector<PdfPageLayout> m_layouts;
};

class WordTextOutput final : public LayoutOutput
{
public:
    void Add(PdfPageLayout layout) override
    {
        const bool first = m_section.isEmpty();
        if (first) {
            m_section = TextSection(layout); // the whole document takes the first page's size
        }
        m_document += PageText(layout, first).toUtf8();
    }

    void WriteTo(QIODevice &output) override
    {
        m_document += m_section.toUtf8();
        WriteDocx(output, std::move(m_document), {});
    }

private:
    QByteArray m_document = DocumentOpening();
    QString m_section;
};

// UTF-8 output gathered in blocks of a fixed capacity and written one after another: a long output is
// never copied into a larger block as it grows, which would hold it twice for a moment. (Measured on a
// long manual, blocks of a quarter of a mebibyte keep the worker's peak lowest: a page's piece on its own
// scatters small blocks between the analysis's allocations, and much larger blocks cost more again.)
class PieceOutput : public LayoutOutput
{
public:
    void WriteTo(QIODevice &output) final
    {
        Append(Closing());
        for (const QByteArray &piece : m_pieces) {
            creation::PdfImageExport::WriteAll(output, piece);
        }
    }

protected:
    static constexpr qsizetype pieceBytes = qsizetype(1) << 18;

    explicit PieceOutput(const QByteArray &opening) { Append(opening); }

    void Append(const QByteArray &bytes)
    {
        if (m_pieces.empty() || m_pieces.back().size() + bytes.size() > pieceBytes) {
            m_pieces.emplace_back().reserve(std::max(pieceBytes, bytes.size()));
        }
        m_pieces.back() += bytes;
    }

    [[nodiscard]] virtual QByteArray Closing() const = 0;

private:
    std::vector<QByteArray> m_pieces;
};

class HtmlOutput final : public PieceOutput
{
public:
    explicit HtmlOutput(const PdfDocument &document)
        : PieceOutput(HtmlOpening(document.GetInfo().Title).toUtf8())
    { }

    void Add(PdfPageLayout layout) override { Append(HtmlSection(layout).toUtf8()); }

private:
    [[nodiscard]] QByteArray Closing() const override { return HtmlClosing().toUtf8(); }
};

class JsonOutput final : public PieceOutput
{
public:
    explicit JsonOutput(const PdfDocument &document)
        : PieceOutput(PdfExportJson::Opening(StructureHead(document)))
    { }

    void Add(PdfPageLayout layout) override
    {
        Append(PdfExportJson::Page(StructurePage(layout), !m_anyPages));
        m_anyPages = true;
    }

private:
    [[nodiscard]] QByteArray Closing() const override { return PdfExportJson::Closing(m_anyPages); }

    bool m_anyPages = false;
};

std::unique_ptr<LayoutOutput> OutputFor(PdfExportFormat format, const PdfDocument &document)
{
    switch (format) {
    case PdfExportFormat::WordText:
        return std::make_unique<WordTextOutput>();
    case PdfExportFormat::Html:
        return std::make_unique<HtmlOutput>(document);
    case PdfExportFormat::Json:
        return std::make_unique<JsonOutput>(document);
    default:
        return std::make_unique<KeptLayouts>(format);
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
    const std::unique_ptr<LayoutOutput> pagesOutput = OutputFor(request.Format, document);
    for (const int page : pages) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        PdfPageLayout layout = document.GetPageLayout(page);
        result.Tables += static_cast<int>(layout.Tables.size());
        result.PagesWithoutText += layout.HasText() ? 0 : 1;
        pagesOutput->Add(std::move(layout));
    }
    Write(request.Output, [&pagesOutput](QIODevice &output) { pagesOutput->WriteTo(output); });
    return result;
}

} // namespace quorin::pdfengine::conversion::PdfExport
