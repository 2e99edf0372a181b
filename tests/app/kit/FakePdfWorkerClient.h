#pragma once

#include "tests/app/kit/FakeDocumentScript.h"

#include "engine/creation/PdfImageExportRequest.h"
#include "engine/worker/IPdfWorkerClient.h"

#include <QStringList>

#include <coroutine>
#include <exception>
#include <map>

namespace vellix::testing {

class FakeRemotePdfDocument;

struct FakeOpenCall {
    QString Path;
    std::optional<QString> Password;
};

struct FakeRenderRequest {
    QString Path;
    int Page = 0;
    int Width = 0;
    int Height = 0;
    int QuarterTurns = 0;
};

struct FakeComposeCall {
    QStringList Sources; // the paths of the source documents, in the plan's numbering
    std::vector<quorin::pdfengine::PdfPagePlan> Plan;
    std::vector<quorin::pdfengine::PdfPageEdit> Edits;
};

struct FakeProtectCall {
    QString Input;
    std::optional<QString> InputPassword;
    QString Output;
    quorin::pdfengine::PdfProtection Protection;
};

struct FakeRemoveProtectionCall {
    QString Input;
    QString Password;
    QString Output;
};

struct FakeCompressCall {
    QString Input;
    std::optional<QString> InputPassword;
    QString Output;
    quorin::pdfengine::PdfCompression Level {};
    bool RemoveMetadata = false;
};

struct FakeExportImagesCall {
    QString Path; // the document's
    quorin::pdfengine::creation::PdfImageExportRequest Request;
    QString Folder;
    QString Stem;
};

// Requests of one kind held back while held, and resumed in request order once released.
class RequestHold
{
public:
    struct Awaiter {
        RequestHold *Hold;
        [[nodiscard]] bool await_ready() const noexcept { return !Hold->m_held; }
        void await_suspend(std::coroutine_handle<> waiting) { Hold->m_waiting.push_back(waiting); }
        void await_resume() const noexcept { }
    };

    void Hold() { m_held = true; }
    void Release();
    [[nodiscard]] int Count() const { return static_cast<int>(m_waiting.size()); }
    // Awaited by a request: passes at once unless held.
    [[nodiscard]] Awaiter Wait() { return {this}; }

private:
    bool m_held = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// A document worker that answers from scripts registered by path and records what it was asked. Every
// request completes at once on the caller's thread (renders and composes can be held, see HoldRenders);
// the fake is used from one thread.
//
// Writing requests behave like the worker's: compose writes a real PDF of the plan's pages to its output
// and, when the output is a file, registers the result under that file's path, so the application can
// open what it just composed. Protect, remove-protection and compress copy an existing input file to the
// output and register the output with the script of the input (with or without a password). Create
// writes a real PDF with the pages the request asks for (one a picture, one for a text or Office file)
// and registers it like compose; an image export writes a small picture file under each name the worker
// would use.
class FakePdfWorkerClient final : public quorin::pdfengine::worker::IPdfWorkerClient,
                                  public std::enable_shared_from_this<FakePdfWorkerClient>
{
public:
    [[nodiscard]] static std::shared_ptr<FakePdfWorkerClient> Create();

    // Registers (or replaces) the script that opening path answers.
    void AddDocument(const QString &path, FakeDocument document);
    // The script registered for path; content requests of open documents read it live, so a test may
    // change marks or texts between requests. Page count, sizes and information are taken at open.
    [[nodiscard]] FakeDocument &Document(const QString &path);
    [[nodiscard]] bool HasDocument(const QString &path) const;

    // The next request of that kind throws failure (PdfException, PdfWorkerException, …) instead of
    // answering; several queued failures are thrown one per request.
    template<typename Failure>
    void FailNext(FakeCall call, Failure failure)
    {
        m_failures[call].push_back(std::make_exception_ptr(std::move(failure)));
    }

    // While held, renders wait until ReleaseRenders, which resumes them in request order.
    void HoldRenders() { m_renderHold.Hold(); }
    void ReleaseRenders() { m_renderHold.Release(); }
    [[nodiscard]] int HeldRenderCount() const { return m_renderHold.Count(); }
    // The same for composes, which a document change awaits: a slow change.
    void HoldComposes() { m_composeHold.Hold(); }
    void ReleaseComposes() { m_composeHold.Release(); }
    [[nodiscard]] int HeldComposeCount() const { return m_composeHold.Count(); }

    // Runs the restart handlers, as after the loss of a worker.
    void SimulateWorkerRestart();

    // What was asked.
    [[nodiscard]] const std::vector<FakeOpenCall> &Opens() const { return m_opens; }
    [[nodiscard]] const std::vector<FakeRenderRequest> &Renders() const { return m_renders; }
    [[nodiscard]] int RenderCount(const QString &path, int page) const;
    [[nodiscard]] const QStringList &Disposed() const { return m_disposed; }
    [[nodiscard]] const std::vector<FakeComposeCall> &Composes() const { return m_composes; }
    [[nodiscard]] const std::vector<FakeProtectCall> &Protects() const { return m_protects; }
    [[nodiscard]] const std::vector<FakeRemoveProtectionCall> &RemoveProtections() const { return m_removeProtections; }
    [[nodiscard]] const std::vector<FakeCompressCall> &Compresses() const { return m_compresses; }
    [[nodiscard]] const std::vector<quorin::pdfengine::creation::PdfCreateRequest> &Creates() const { return m_creates; }
    [[nodiscard]] const std::vector<FakeExportImagesCall> &ImageExports() const { return m_imageExports; }

    void AddWorkerRestartedHandler(std::function<void()> handler) override;
    [[nodiscard]] QCoro::Task<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>> OpenAsync(
        QString path, std::optional<QString> password = std::nullopt, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<int> ComposeAsync(
        std::vector<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>> sources,
        std::vector<quorin::pdfengine::PdfPagePlan> plan, std::vector<quorin::pdfengine::PdfPageEdit> edits,
        QIODevice *output, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<> ProtectAsync(QString input, std::optional<QString> inputPassword, QString output,
        quorin::pdfengine::PdfProtection protection, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<> RemoveProtectionAsync(
        QString input, QString password, QString output, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<qint64> CompressAsync(QString input, std::optional<QString> inputPassword, QString output,
        quorin::pdfengine::PdfCompression level, bool removeMetadata, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<int> CreateAsync(
        quorin::pdfengine::creation::PdfCreateRequest request, QIODevice *output, std::stop_token stop = {}) override;
    // The scripted worker runs no tools: NotSupportedException.
    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {}) override;

private:
    friend class FakeRemotePdfDocument;

    FakePdfWorkerClient() = default;

    // Throws what stop or a scripted failure asks for; the start of every request.
    void Enter(FakeCall call, const std::stop_token &stop);
    // The script of a file the worker is asked to read, checked as the worker would open it.
    [[nodiscard]] const FakeDocument &Readable(const QString &path, const std::optional<QString> &password) const;
    // The file an atomic write's temporary file at path stands in for; path itself when it is none.
    [[nodiscard]] static QString TargetOfPartial(const QString &path);
    // Copies input to output on disk when input exists, and registers the output's script.
    void Derive(const QString &input, const QString &output, FakeDocument document);
    // Writes the PDF of document's pages to output and registers it when output is a file.
    void WriteDocument(FakeDocument document, QIODevice &output);
    [[nodiscard]] FakeDocument Composed(const std::vector<const FakeDocument *> &sources,
        const std::vector<quorin::pdfengine::PdfPagePlan> &plan) const;

    std::map<QString, FakeDocument> m_documents;
    std::map<FakeCall, std::vector<std::exception_ptr>> m_failures;
    std::vector<std::function<void()>> m_restartedHandlers;
    RequestHold m_renderHold;
    RequestHold m_composeHold;

    std::vector<FakeOpenCall> m_opens;
    std::vector<FakeRenderRequest> m_renders;
    QStringList m_disposed;
    std::vector<FakeComposeCall> m_composes;
    std::vector<FakeProtectCall> m_protects;
    std::vector<FakeRemoveProtectionCall> m_removeProtections;
    std::vector<FakeCompressCall> m_compresses;
    std::vector<quorin::pdfengine::creation::PdfCreateRequest> m_creates;
    std::vector<FakeExportImagesCall> m_imageExports;
};

} // namespace vellix::testing
