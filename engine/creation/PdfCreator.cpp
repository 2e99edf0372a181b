/*
 * Builds a new PDF from blank pages, pictures, text or an Office file and returns its page count.
 * Create picks the path by the type held in the request. Blank pages and pictures fill a
 * PdfDocument here and leave through SaveTo, while text, and Office files once converted to
 * Markdown, go to TextPdfWriter, which writes to the output itself.
 */
#include "engine/creation/PdfCreator.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/conversion/OfficeReader.h"
#include "engine/creation/PdfPicturePlacement_p.h"
#include "engine/creation/TextPdfWriter.h"
#include "platform/core/Overloaded.h"

#include <QBuffer>
#include <QFileInfo>

namespace quorin::pdfengine::creation {

namespace {

// The document is saved into memory first, so a failure half-way leaves output untouched.
void SaveTo(const PdfDocument &document, QIODevice &output)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    document.Save(buffer);
    // A failed write returns -1 and a partial one a smaller count, so this comparison catches
    // both.
    if (output.write(buffer.data()) != buffer.data().size()) {
        throw PdfException(PdfError::WriteFailed, output.errorString());
    }
}

bool InRange(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest; // false for NaN
}

int Blank(const BlankPdfRequest &request, QIODevice &output)
{
    // Everything is checked before a document is created. The limits themselves are allowed: 10000
    // pages pass, 10001 are refused.
    if (request.Pages < 1 || request.Pages > PdfCreator::MaxBlankPages
        || !InRange(request.Width, PdfCreator::MinBlankSide, PdfCreator::MaxBlankSide)
        || !InRange(request.Height, PdfCreator::MinBlankSide, PdfCreator::MaxBlankSide)) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Choose 1 to 10,000 pages between 13 mm and 5 m."));
    }
    const std::unique_ptr<PdfDocument> document = PdfDocument::CreateNew();
    for (int i = 0; i < request.Pages; ++i) {
        (void)document->AddPage(request.Width, request.Height);
    }
    SaveTo(*document, output);
    return request.Pages;
}

int FromImages(const ImagesPdfRequest &request, QIODevice &output, std::stop_token cancellation)
{
    if (request.Images.isEmpty()) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Choose at least one image."));
    }
    const std::unique_ptr<PdfDocument> document = PdfDocument::CreateNew();
    for (const QString &path : request.Images) {
        // Checked before each picture, the first included. Throwing here leaves output untouched,
        // as saving starts only after the loop.
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        // Decoded outside the PDFium lock; only one picture is held at a time.
        const PicturePage page = PicturePlacement::Prepare(path, request);
        (void)document->AddPicturePage(page.Width, page.Height, page.Picture);
    }
    SaveTo(*document, output);
    return static_cast<int>(request.Images.size());
}

int FromOffice(const OfficePdfRequest &request, QIODevice &output, std::stop_token cancellation)
{
    TextPdfRequest text;
    // The reader is given no cancellation token, so a stop request can only take effect in the
    // text writer afterwards.
    text.Text = conversion::OfficeReader::ToMarkdown(request.Path);
    text.Markdown = true;
    text.PageWidth = request.PageWidth;
    text.PageHeight = request.PageHeight;
    text.Margin = PdfCreator::OfficeMargin;
    text.FontSize = PdfCreator::OfficeFontSize;
    // Only the last suffix is dropped: "report.v2.docx" gets the title "report.v2".
    text.Title = QFileInfo(request.Path).completeBaseName();
    return TextPdfWriter::Write(text, output, std::move(cancellation));
}

} // namespace

int PdfCreator::Create(const PdfCreateRequest &request, QIODevice &output, std::stop_token cancellation)
{
    // std::visit needs a handler for every alternative, so a new request type must get its own
    // lambda here. Capturing by reference is enough because the chosen handler runs before visit
    // returns.
    return std::visit(core::Overloaded {
                          [&](const BlankPdfRequest &blank) { return Blank(blank, output); },
                          [&](const ImagesPdfRequest &images) { return FromImages(images, output, cancellation); },
                          [&](const TextPdfRequest &text) { return TextPdfWriter::Write(text, output, cancellation); },
                          [&](const OfficePdfRequest &office) { return FromOffice(office, output, cancellation); },
                      },
        request);
}

} // namespace quorin::pdfengine::creation
