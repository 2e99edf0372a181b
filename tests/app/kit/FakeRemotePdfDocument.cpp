/*
 * Answers requests on one open document by reading its script from the client. A content request
 * passes through Enter, which rejects a disposed document, a stopped token or a scripted failure
 * and then looks the script up afresh; PageOf then checks the page number where one is given. Only
 * the path, password, information and page sizes are kept here. Renders and disposals are logged
 * in the client, where the test reads them.
 */
#include "tests/app/kit/FakeRemotePdfDocument.h"

#include "tests/app/kit/FakePdfWorkerClient.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"

namespace vellix::testing {

using quorin::core::ArgumentOutOfRangeException;
using quorin::core::ObjectDisposedException;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfOutlineItem;
using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::PdfPageText;
using quorin::pdfengine::PdfSearchResult;

// The reference to the opened script is used only during construction and not stored; later
// requests find the script by path.
FakeRemotePdfDocument::FakeRemotePdfDocument(std::shared_ptr<FakePdfWorkerClient> client, QString path,
    std::optional<QString> password, const FakeDocument &opened)
    : m_client(std::move(client))
    , m_path(std::move(path))
    , m_password(std::move(password))
    , m_info(opened.Info)
{
    for (const FakePage &page : opened.Pages) {
        m_sizes.push_back(page.Size);
    }
}

const FakeDocument &FakeRemotePdfDocument::Enter(FakeCall call, const std::stop_token &stop) const
{
    // Comes first, so a request on a disposed document does not use up a failure queued for that
    // kind.
    if (m_disposed) {
        throw ObjectDisposedException(QStringLiteral("RemotePdfDocument"));
    }
    m_client->Enter(call, stop);
    // Looked up for each request, so a script replaced through AddDocument takes effect in
    // documents already open.
    return m_client->Document(m_path);
}

const FakePage &FakeRemotePdfDocument::PageOf(const FakeDocument &document, int page) const
{
    // Checks against the live script, not the sizes taken at open, so a page added to the script
    // later can be read.
    if (page < 0 || page >= static_cast<int>(document.Pages.size())) {
        throw PdfException::PageNotFound(page);
    }
    return document.Pages[static_cast<std::size_t>(page)];
}

QCoro::Task<QByteArray> FakeRemotePdfDocument::RenderAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    // Recorded before the wait, so a test can see a render that is still held.
    m_client->m_renders.push_back({m_path, page, width, height, quarterTurns});
    // Waits before Enter, so a stop, a disposal or a failure queued while the render is held takes
    // effect on release.
    co_await m_client->m_renderHold.Wait();
    const FakeDocument &document = Enter(FakeCall::Render, stop);
    const QRgb colour = PageOf(document, page).ColourAt(page);
    // Comes after the page check: a missing page is reported as such even when the size is invalid
    // too.
    if (width <= 0 || height <= 0) {
        throw ArgumentOutOfRangeException(QStringLiteral("width"), QStringLiteral("A render needs pixels."));
    }
    // QRgb in memory on a little-endian machine is B, G, R, A: the worker's pixel order.
    QByteArray pixels(qsizetype(width) * height * 4, Qt::Uninitialized);
    // One operand is widened before multiplying, since 50000 x 50000 pixels is 2.5 billion, more
    // than a 32-bit int holds.
    std::fill_n(reinterpret_cast<QRgb *>(pixels.data()), qsizetype(width) * height, colour);
    co_return pixels;
}

QCoro::Task<QString> FakeRemotePdfDocument::GetTextAsync(int page, std::stop_token stop)
{
    co_return PageOf(Enter(FakeCall::Text, stop), page).Text;
}

QCoro::Task<PdfSearchResult> FakeRemotePdfDocument::SearchAsync(QString query, bool, std::stop_token stop)
{
    const FakeDocument &document = Enter(FakeCall::Search, stop);
    // The query must equal the scripted key exactly, case included; the bool argument has no
    // influence on the result.
    const auto found = document.SearchHits.find(query);
    co_return found == document.SearchHits.end() ? PdfSearchResult {} : found->second;
}

QCoro::Task<std::vector<PdfOutlineItem>> FakeRemotePdfDocument::GetOutlineAsync(std::stop_token stop)
{
    co_return Enter(FakeCall::Outline, stop).Outline;
}

QCoro::Task<PdfPageText> FakeRemotePdfDocument::GetPageCharactersAsync(int page, std::stop_token stop)
{
    co_return PageOf(Enter(FakeCall::Characters, stop), page).Characters;
}

QCoro::Task<std::vector<PdfMark>> FakeRemotePdfDocument::GetMarksAsync(int page, std::stop_token stop)
{
    // A copy, so the page numbers set below do not reach the script.
    std::vector<PdfMark> marks = PageOf(Enter(FakeCall::Marks, stop), page).Marks;
    for (PdfMark &mark : marks) {
        // The requested page overrides whatever the script says, so a test need not number its
        // marks.
        mark.Page = page;
    }
    co_return marks;
}

QCoro::Task<std::vector<PdfFormField>> FakeRemotePdfDocument::GetFormFieldsAsync(
    std::optional<int> page, std::stop_token stop)
{
    const FakeDocument &document = Enter(FakeCall::FormFields, stop);
    // Without a page, the fields of the whole document are joined in page order. Unlike marks,
    // they are returned exactly as scripted.
    if (page) {
        co_return PageOf(document, *page).FormFields;
    }
    std::vector<PdfFormField> fields;
    for (const FakePage &each : document.Pages) {
        fields.insert(fields.end(), each.FormFields.begin(), each.FormFields.end());
    }
    co_return fields;
}

QCoro::Task<PdfPageGeometry> FakeRemotePdfDocument::GetPageGeometryAsync(int page, std::stop_token stop)
{
    co_return PageOf(Enter(FakeCall::Geometry, stop), page).GeometryOrPlain();
}

QCoro::Task<QString> FakeRemotePdfDocument::RunToolTextAsync(QString name, QString, std::stop_token)
{
    // The reader asks for the links under every click on a page; the scripted pages have none.
    if (name == QLatin1String("links")) {
        co_return QStringLiteral("[]");
    }
    // Neither tool answer goes through Enter, so scripted failures and the stop token play no part
    // here.
    throw quorin::core::NotSupportedException(QStringLiteral("The scripted document runs no tool %1.").arg(name));
    co_return {};
}

QCoro::Task<> FakeRemotePdfDocument::DisposeAsync()
{
    // Calls the client's Enter, because this class's own would throw on a second disposal. A
    // scripted failure leaves the document open, so disposing can be tried again.
    m_client->Enter(FakeCall::Dispose, {});
    // Repeated disposal succeeds without effect, and the path is logged once per document.
    if (!m_disposed) {
        m_disposed = true;
        m_client->m_disposed.append(m_path);
    }
    co_return;
}

} // namespace vellix::testing
