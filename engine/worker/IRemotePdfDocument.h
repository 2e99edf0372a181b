#pragma once

#include "engine/PdfDocumentInfo.h"
#include "engine/PdfOutlineItem.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"
#include "engine/PdfPageText.h"
#include "engine/PdfSearchResult.h"
#include "engine/creation/PdfImageExportRequest.h"
#include "engine/forms/PdfFormField.h"
#include "engine/marks/PdfMark.h"
#include "engine/worker/PdfToolCatalog.h"
#include "engine/worker/PdfToolJson.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QImage; // the declarations need no more; their callers and definitions include it

namespace quorin::pdfengine::worker {

// One document open in a document worker, as the application reads and renders it. RemotePdfDocument is
// the real one; the application's tests put a scripted document in its place. Every request fails with
// PdfException for engine errors and with PdfWorkerException when the worker is lost. A request that
// passes its deadline fails with PdfWorkerException as well; stop cancels the wait for the worker's turn and, once
// the worker is at work on the request, ends that worker (OperationCanceledException). Either way the
// next request starts a new worker, which reopens the document.
class IRemotePdfDocument
{
public:
    virtual ~IRemotePdfDocument() = default;

    // The file the worker has open and the password it was opened with.
    [[nodiscard]] virtual const QString &Path() const = 0;
    // The path another worker opens the same document by: the file that was opened, also once Path names
    // another.
    [[nodiscard]] virtual const QString &WorkerPath() const { return Path(); }
    [[nodiscard]] virtual const std::optional<QString> &Password() const = 0;
    [[nodiscard]] virtual int PageCount() const = 0;
    // In page order; 612 x 792 for a page whose size cannot be read.
    [[nodiscard]] virtual std::vector<PdfPageSize> PageSizes() const = 0;
    [[nodiscard]] virtual PdfDocumentInfo Info() const = 0;

    // BGRA pixels, exactly width x height x 4 bytes, top row first, the page drawn on white and turned by
    // quarterTurns clockwise.
    [[nodiscard]] virtual QCoro::Task<QByteArray> RenderAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop = {})
        = 0;
    // The same page as an image over its pixels (PageImage), for showing it; by default RenderAsync's
    // pixels, which a document whose worker shares its memory hands over without copying them.
    [[nodiscard]] virtual QCoro::Task<QImage> RenderImageAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop = {});
    [[nodiscard]] virtual QCoro::Task<QString> GetTextAsync(int page, std::stop_token stop = {}) = 0;
    // Every page's text, in page order: long work, like SearchAsync. Stop ends it between pages. By
    // default GetTextAsync's, page after page.
    [[nodiscard]] virtual QCoro::Task<std::vector<QString>> GetDocumentTextAsync(std::stop_token stop = {});
    // Every page's hits: long work, which waits behind other documents' long requests and leaves the
    // pages showing meanwhile. Stop ends it between pages and keeps its worker.
    [[nodiscard]] virtual QCoro::Task<PdfSearchResult> SearchAsync(
        QString query, bool matchCase, std::stop_token stop = {})
        = 0;
    // The hits found so far by a whole-document search that goes on: every hit on the pages up to and
    // including throughPage, in page order.
    using SearchProgress = std::function<void(const PdfSearchResult &soFar, int throughPage)>;
    // SearchAsync, telling progress of the hits found so far as the search passes runs of pages (on the
    // thread that awaits it, before the whole result); by default SearchAsync, which tells none.
    [[nodiscard]] virtual QCoro::Task<PdfSearchResult> SearchProgressivelyAsync(
        QString query, bool matchCase, SearchProgress progress, std::stop_token stop = {});
    // The hits on a few pages, those in view, from the worker that shows the pages: they arrive while a
    // whole-document search still waits or runs. Stop ends it between pages and keeps its worker. By
    // default the whole document's hits on those pages.
    [[nodiscard]] virtual QCoro::Task<PdfSearchResult> SearchPagesAsync(
        QString query, bool matchCase, PdfSearchPages pages, std::stop_token stop = {});
    [[nodiscard]] virtual QCoro::Task<std::vector<PdfOutlineItem>> GetOutlineAsync(std::stop_token stop = {}) = 0;
    [[nodiscard]] virtual QCoro::Task<PdfPageText> GetPageCharactersAsync(int page, std::stop_token stop = {}) = 0;
    // Each mark with its page set to page.
    [[nodiscard]] virtual QCoro::Task<std::vector<PdfMark>> GetMarksAsync(int page, std::stop_token stop = {}) = 0;
    // The form fields of one page, or of every page when none is given, one record per widget in page and
    // annotation order; a document without a form gives an empty list.
    [[nodiscard]] virtual QCoro::Task<std::vector<PdfFormField>> GetFormFieldsAsync(
        std::optional<int> page = std::nullopt, std::stop_token stop = {})
        = 0;
    // Turns in 0 to 3.
    [[nodiscard]] virtual QCoro::Task<PdfPageGeometry> GetPageGeometryAsync(int page, std::stop_token stop = {}) = 0;

    // Writes pages as image files into folder, named from stem (a plain file name), and answers the
    // paths written in order.
    [[nodiscard]] virtual QCoro::Task<QStringList> ExportImagesAsync(
        creation::PdfImageExportRequest request, QString folder, QString stem, std::stop_token stop = {})
        = 0;

    // Runs a named tool of the worker on this document (PdfTools), reopening it first when its worker was
    // lost: the arguments' JSON text in, the reply's JSON text out.
    [[nodiscard]] virtual QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {})
        = 0;
    // The tool T of the catalog with its records; a reply that is null or not the result's JSON is
    // InvalidDataException "Invalid reply from the PDF worker.", and the worker stays in use.
    template<PdfToolCatalog::Tool T>
    [[nodiscard]] QCoro::Task<typename T::Result> RunToolAsync(typename T::Args args, std::stop_token stop = {})
    {
        const QString reply = co_await RunToolTextAsync(QString::fromLatin1(T::Name), PdfToolJson::Write(args), stop);
        co_return PdfToolJson::ReadReply<typename T::Result>(reply);
    }

    // Closes the document in its worker; never fails. The document must not be used afterwards.
    [[nodiscard]] virtual QCoro::Task<> DisposeAsync() = 0;

    // Closes each document in turn.
    [[nodiscard]] static QCoro::Task<> DisposeAllAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> documents);
};

} // namespace quorin::pdfengine::worker
