/*
 * Carries out the requests that produce new files: creating a PDF and exporting pages as pictures.
 * CreateAsync turns its request into scripted pages and hands them to WriteDocument, which compose
 * uses too. WriteDocument writes a real PDF to the device first and then registers the script
 * under the file's final path, so the result can be opened like any scripted document. The picture
 * export is a method of the open document, but logs into its client.
 */
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/FakeRemotePdfDocument.h"
#include "tests/engine/EngineTestFiles.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "platform/core/Overloaded.h"
#include "platform/core/filesystem/CheckedFileDevice.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace vellix::testing {

using namespace quorin::pdfengine::creation;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;

namespace {

// Gives each page the same size and text; a count of zero gives a document without pages.
FakeDocument PagesOf(int count, double width, double height, const QString &text)
{
    FakeDocument document;
    for (int i = 0; i < count; ++i) {
        FakePage page;
        page.Size = {width, height};
        page.Text = text;
        document.Pages.push_back(std::move(page));
    }
    return document;
}

// The file a device writes, when it writes one: an atomic write's temporary file or a plain file.
QString FileNameOf(const QIODevice &output)
{
    if (const auto *checked = dynamic_cast<const quorin::core::filesystem::CheckedFileDevice *>(&output)) {
        return checked->FileName();
    }
    // A device that is no file, such as a memory buffer, gives an empty name, which tells
    // WriteDocument to register nothing.
    const auto *file = qobject_cast<const QFileDevice *>(&output);
    return file != nullptr ? file->fileName() : QString();
}

// The pages the worker would make: blank pages as asked, a page a picture (its paper, or US Letter), one
// page for a text or an Office file showing the text's first line or the file's name.
FakeDocument Created(const PdfCreateRequest &request)
{
    // std::visit needs a lambda for each kind of request, so a new kind does not compile until its
    // pages are decided here.
    return std::visit(
        quorin::core::Overloaded {
            [](const BlankPdfRequest &blank) { return PagesOf(blank.Pages, blank.Width, blank.Height, {}); },
            [](const ImagesPdfRequest &images) {
                // Both sides must be positive; a width without a height falls back to 612 x 792.
                const bool paper = images.PaperWidth > 0 && images.PaperHeight > 0;
                return PagesOf(static_cast<int>(images.Images.size()), paper ? images.PaperWidth : 612,
                    paper ? images.PaperHeight : 792, {});
            },
            [](const TextPdfRequest &text) {
                // For the text "  Title \nBody" the page shows "Title".
                return PagesOf(1, text.PageWidth, text.PageHeight, text.Text.section(u'\n', 0, 0).trimmed());
            },
            [](const OfficePdfRequest &office) {
                // Only the name is taken from the path; the file is not opened, so it need not
                // exist.
                return PagesOf(1, office.PageWidth, office.PageHeight, QFileInfo(office.Path).fileName());
            },
        },
        request);
}

} // namespace

// The atomic writer's temporary ".<name>.<32 hex digits>.partial" becomes <name> once it is moved into place.
QString FakePdfWorkerClient::TargetOfPartial(const QString &path)
{
    // Static, so the pattern is compiled once. The name may contain dots itself: ".a.b.pdf.", 32
    // lower-case hex digits and ".partial" give "a.b.pdf".
    static const QRegularExpression partial(QStringLiteral(R"(^\.(.+)\.[0-9a-f]{32}\.partial$)"));
    const QFileInfo info(path);
    const QRegularExpressionMatch match = partial.match(info.fileName());
    // Keeps the directory and swaps only the file name; a path that does not match comes back
    // unchanged.
    return match.hasMatch() ? info.dir().filePath(match.captured(1)) : path;
}

void FakePdfWorkerClient::WriteDocument(FakeDocument document, QIODevice &output)
{
    std::vector<TextPage> pages;
    for (const FakePage &page : document.Pages) {
        // Splitting an empty text would give one empty line, so a page without text gets an empty
        // list instead.
        TextPage text(page.Text.isEmpty() ? QStringList() : page.Text.split(u'\n'));
        text.Width = page.Size.Width;
        text.Height = page.Size.Height;
        pages.push_back(std::move(text));
    }
    const QByteArray pdf = TextPdf(pages);
    // Catches a short write as well as the -1 of a failed one, before the script is registered.
    if (output.write(pdf) != pdf.size()) {
        throw PdfException(PdfError::WriteFailed, QStringLiteral("The document could not be written."));
    }
    if (const QString file = FileNameOf(output); !file.isEmpty()) {
        // An atomic write still goes to its temporary file here, so the script is stored under the
        // name the file will have after the move.
        AddDocument(TargetOfPartial(file), std::move(document));
    }
}

QCoro::Task<int> FakePdfWorkerClient::CreateAsync(PdfCreateRequest request, QIODevice *output, std::stop_token stop)
{
    // Checked before the request is logged, so a call without an output leaves no trace in
    // Creates.
    if (output == nullptr) {
        throw quorin::core::ArgumentNullException(QStringLiteral("output"));
    }
    m_creates.push_back(request);
    Enter(FakeCall::Create, stop);
    FakeDocument document = Created(request);
    // Counted now, because the next line moves the document away.
    const int pages = static_cast<int>(document.Pages.size());
    WriteDocument(std::move(document), *output);
    co_return pages;
}

QCoro::Task<QStringList> FakeRemotePdfDocument::ExportImagesAsync(
    PdfImageExportRequest request, QString folder, QString stem, std::stop_token stop)
{
    // Logged before Enter, so exports that are refused or fail are recorded as well.
    m_client->m_imageExports.push_back({m_path, request, folder, stem});
    const FakeDocument &document = Enter(FakeCall::ExportImages, stop);
    const int count = static_cast<int>(document.Pages.size());
    std::vector<int> pages = request.Pages;
    // An empty page list asks for the whole document.
    if (pages.empty()) {
        for (int i = 0; i < count; ++i) {
            pages.push_back(i);
        }
    }
    QDir().mkpath(folder);
    const QImage picture(1, 1, QImage::Format_RGB32);
    // Serves as the file suffix, from which QImage::save also chooses the format to write.
    const char *format = request.Format == PdfImageFormat::Jpeg ? "jpg"
        : request.Format == PdfImageFormat::WebP                ? "webp"
        : request.Format == PdfImageFormat::Tiff                ? "tif"
                                                                : "png";
    QStringList written;
    // Each page is checked, for TIFF too. Outside TIFF, pictures of earlier pages are already on
    // disk when a later page number throws.
    for (const int page : pages) {
        (void)PageOf(document, page);
        if (request.Format != PdfImageFormat::Tiff) {
            // Page numbers start at 1 and are padded to the width of the document's page count,
            // not of the selection: page index 2 of 12 pages gives "03", so the files sort in page
            // order.
            const QString number
                = QStringLiteral("%1").arg(page + 1, QString::number(count).size(), 10, QLatin1Char('0'));
            written.push_back(QDir(folder).filePath(
                stem + QStringLiteral("-page-") + number + QLatin1Char('.') + QLatin1String(format)));
            picture.save(written.back());
        }
    }
    // TIFF puts the pages into a single file, so one name is returned however many pages were
    // asked for.
    if (request.Format == PdfImageFormat::Tiff) {
        written.push_back(QDir(folder).filePath(stem + QStringLiteral(".tif")));
        picture.save(written.back());
    }
    co_return written;
}

} // namespace vellix::testing
