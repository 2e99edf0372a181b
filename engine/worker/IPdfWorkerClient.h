#pragma once

#include "engine/PdfPagePlan.h"
#include "engine/creation/PdfCreateRequest.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/security/PdfProtection.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfPageRender.h"
#include "engine/worker/PdfToolCatalog.h"
#include "engine/worker/PdfToolJson.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QIODevice;

namespace quorin::pdfengine::worker {

class IRemotePdfDocument;

// What the application's pages ask of their document workers. PdfWorkerPool is the application's, with a
// worker per document for its pages and one for long work; PdfWorkerClient serves everything from one
// worker process; the application's tests put a scripted client in their place. Failures: PdfException with the
// worker's code, PdfWorkerException when the worker cannot be started, is lost or passes a request's deadline,
// OperationCanceledException when a request is stopped (a deadline or a stop ends the worker at work on
// it; the next request starts a new one).
class IPdfWorkerClient
{
public:
    virtual ~IPdfWorkerClient() = default;

    // Called when a worker starts after an earlier one was lost (on any thread); open documents reopen
    // on their next request. A handler must not wait for a request of this client.
    virtual void AddWorkerRestartedHandler(std::function<void()> handler) = 0;

    // PdfException (PasswordRequired, FileNotFound, …) when the file cannot be opened.
    [[nodiscard]] virtual QCoro::Task<std::shared_ptr<IRemotePdfDocument>> OpenAsync(
        QString path, std::optional<QString> password = std::nullopt, std::stop_token stop = {})
        = 0;

    // Composes a new PDF from page plans of documents this client opened and an edit list, writes it to
    // output (which must stay alive until the task ends) and answers its page count. A document of
    // another client is an ArgumentException.
    [[nodiscard]] virtual QCoro::Task<int> ComposeAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> sources,
        std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QIODevice *output, std::stop_token stop = {})
        = 0;

    // Makes a new PDF in the worker from blank pages, pictures, text or an Office file, writes it to
    // output (which must stay alive until the task ends) and answers its page count.
    // ArgumentNullException for a null output, before anything is sent.
    [[nodiscard]] virtual QCoro::Task<int> CreateAsync(
        creation::PdfCreateRequest request, QIODevice *output, std::stop_token stop = {})
        = 0;

    // Encrypts input (opened with inputPassword when given) into output. The passwords travel only to the
    // worker.
    [[nodiscard]] virtual QCoro::Task<> ProtectAsync(QString input, std::optional<QString> inputPassword,
        QString output, PdfProtection protection, std::stop_token stop = {})
        = 0;
    // Writes an unencrypted copy of input, for someone who knows its permissions password.
    [[nodiscard]] virtual QCoro::Task<> RemoveProtectionAsync(
        QString input, QString password, QString output, std::stop_token stop = {})
        = 0;
    // Writes a smaller copy of input and answers its size in bytes.
    [[nodiscard]] virtual QCoro::Task<qint64> CompressAsync(QString input, std::optional<QString> inputPassword,
        QString output, PdfCompression level, bool removeMetadata, std::stop_token stop = {})
        = 0;

    // Runs a named tool of the worker without a document (PdfTools): the arguments' JSON text in, the
    // reply's JSON text out.
    [[nodiscard]] virtual QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {})
        = 0;
    // Renders pages of document (one this client opened), handing each to take in the list's order
    // (PdfPageTake); throws the first failure of a render or of take once no page is rendering. By
    // default on the document's own worker alone, page after page.
    [[nodiscard]] virtual QCoro::Task<> RenderPagesAsync(std::shared_ptr<IRemotePdfDocument> document,
        std::vector<PdfPageRender> pages, PdfPageTake take, std::stop_token stop = {})
    {
        for (std::size_t index = 0; index < pages.size(); ++index) {
            const PdfPageRender &page = pages[index];
            QImage image
                = co_await document->RenderImageAsync(page.Page, page.Width, page.Height, page.QuarterTurns, stop);
            co_await take(index, std::move(image), stop);
        }
    }

    // The tool T of the catalog with its records; a reply that is null or not the result's JSON is
    // InvalidDataException "Invalid reply from the PDF worker.", and the worker stays in use.
    template<PdfToolCatalog::Tool T>
    [[nodiscard]] QCoro::Task<typename T::Result> RunToolAsync(typename T::Args args, std::stop_token stop = {})
    {
        const QString reply = co_await RunToolTextAsync(QString::fromLatin1(T::Name), PdfToolJson::Write(args), stop);
        co_return PdfToolJson::ReadReply<typename T::Result>(reply);
    }
};

} // namespace quorin::pdfengine::worker
