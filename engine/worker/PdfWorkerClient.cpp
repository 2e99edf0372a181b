#include "engine/worker/PdfWorkerClient.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/worker/FreshPdfWorkers.h"
#include "engine/worker/PdfWorkerClient_p.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/RenderSlotPool.h"
#include "engine/worker/SharedRenderMemory.h"
#include "engine/worker/WireFormat.h"

#include <QIODevice>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace quorin::pdfengine::worker {

namespace {

using namespace PdfWorkerProtocol;

// The worker refuses a longer plan and then ends; refused here, nothing is sent.
void CheckPlan(const std::vector<PdfPagePlan> &plan)
{
    if (plan.size() > static_cast<size_t>(PdfDocument::MaxComposedPages)) {
        throw core::ArgumentException(
            QStringLiteral("At most %1 pages can be composed.").arg(PdfDocument::MaxComposedPages),
            QStringLiteral("plan"));
    }
}

PdfException ReadError(WireReader &reader)
{
    const auto error = Wire::ReadReply<Wire::ErrorReply>(reader);
    return PdfException(static_cast<PdfError>(error.Code), error.Message);
}

// A composed or created document, copied to output as it arrives; a failed write is told once the
// reply has been read whole.
int PageCountOf(const Wire::DocumentReply &reply)
{
    if (reply.Pdf.WriteFailure) {
        throw PdfException(PdfError::WriteFailed, *reply.Pdf.WriteFailure);
    }
    return reply.PageCount;
}

// The client's own documents behind the interface; the compose request names them by their ids in this
// client's worker, so a document of another client (or a test's scripted one) cannot take part.
std::vector<std::shared_ptr<RemotePdfDocument>> OwnDocuments(
    const std::vector<std::shared_ptr<IRemotePdfDocument>> &given, const PdfWorkerClient &client)
{
    if (given.size() > static_cast<size_t>(PdfDocument::MaxComposedPages)) {
        throw core::ArgumentException(QStringLiteral("Too many source documents."), QStringLiteral("sources"));
    }
    std::vector<std::shared_ptr<RemotePdfDocument>> own;
    own.reserve(given.size());
    for (const auto &document : given) {
        if (document == nullptr) {
            throw core::ArgumentNullException(QStringLiteral("sources"));
        }
        auto remote = std::dynamic_pointer_cast<RemotePdfDocument>(document);
        if (remote == nullptr || !remote->IsOpenedBy(client)) {
            throw core::ArgumentException(
                QStringLiteral("A source document was not opened by this worker client."), QStringLiteral("sources"));
        }
        own.push_back(std::move(remote));
    }
    return own;
}

} // namespace

std::shared_ptr<PdfWorkerClient> PdfWorkerClient::Create(PdfWorkerStarter start, RenderMemory renderMemory)
{
    if (!start) {
        throw core::ArgumentNullException(QStringLiteral("start"));
    }
    return std::shared_ptr<PdfWorkerClient>(new PdfWorkerClient(std::move(start), renderMemory));
}

PdfWorkerClient::PdfWorkerClient(PdfWorkerStarter start, RenderMemory renderMemory)
    : m_start(std::move(start))
    , m_renderSlots(RenderSlotPool::Create())
    , m_renderMemory(renderMemory)
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not prepare the PDF worker client:"));
    }
}

PdfWorkerClient::~PdfWorkerClient()
{
    DropWorker();
    ::close(m_wake);
}

qint64 PdfWorkerClient::WorkerProcessId() const
{
    const std::lock_guard lock(m_mutex);
    return m_killable ? m_killable->ProcessId() : 0;
}

void PdfWorkerClient::SetDeadlines(const PdfWorkerDeadlines &deadlines)
{
    const std::lock_guard lock(m_mutex);
    m_deadlines = deadlines;
}

std::shared_ptr<IPdfWorkerSupply> PdfWorkerClient::SpanWorkers() const
{
    const std::lock_guard lock(m_mutex);
    if (std::shared_ptr<IPdfWorkerSupply> supply = m_spanWorkers.lock()) {
        return supply;
    }
    return std::make_shared<FreshPdfWorkers>(m_start, m_deadlines);
}

void PdfWorkerClient::SetSpanWorkers(std::weak_ptr<IPdfWorkerSupply> supply)
{
    const std::lock_guard lock(m_mutex);
    m_spanWorkers = std::move(supply);
}

std::chrono::milliseconds PdfWorkerClient::DeadlineFor(quint8 opcode) const
{
    const std::lock_guard lock(m_mutex);
    switch (Wire::DeadlineOf(opcode)) {
    case Wire::Wait::Open:
        return m_deadlines.Open;
    case Wire::Wait::Search:
        return m_deadlines.Search;
    case Wire::Wait::Production:
        return m_deadlines.Production;
    case Wire::Wait::Page:
        break;
    }
    return m_deadlines.Page;
}

template<typename Work>
auto PdfWorkerClient::Watched(std::stop_token stop, Work &&work) -> decltype(work())
{
    if (stop.stop_requested()) {
        throw core::OperationCanceledException(); // admitted, but nothing sent yet
    }
    std::uint64_t pending = 0;
    while (::read(m_wake, &pending, sizeof pending) > 0) {
        // a stop of an earlier request that came after its reply
    }
    const std::stop_callback wakeOnStop(stop, [wake = m_wake] {
        const std::uint64_t one = 1;
        (void)::write(wake, &one, sizeof one);
    });
    return work();
}

void PdfWorkerClient::AddWorkerRestartedHandler(std::function<void()> handler)
{
    const std::lock_guard lock(m_mutex);
    m_restartedHandlers.push_back(std::move(handler));
}

QCoro::Task<AsyncGate::Admission> PdfWorkerClient::EnterAsync(std::stop_token stop)
{
    AsyncGate::Admission admission = co_await m_gate.AcquireAsync(stop);
    if (m_disposed) {
        throw core::ObjectDisposedException(QStringLiteral("PdfWorkerClient"));
    }
    co_return admission;
}

void PdfWorkerClient::RunRequest(
    RemotePdfDocument *doc, const WriteStep &write, const std::function<void(WireReader &)> &read, std::stop_token stop)
{
    Watched(stop, [&] {
        EnsureWorker();
        const qint32 id = doc ? EnsureOpen(*doc) : 0;
        if (!write) {
            return; // an open: EnsureOpen did it
        }
        WireWriter request;
        write(request, id);
        Exchange(request, read);
    });
}

void PdfWorkerClient::EnsureWorker()
{
    if (m_connection) {
        return;
    }
    PdfWorkerConnection connection = m_start();
    if (!connection.Lifetime || connection.ToWorker < 0 || connection.FromWorker < 0) {
        throw PdfWorkerException::NotStarted();
    }
    m_source = std::make_unique<FdSource>(connection.FromWorker);
    m_source->Watch(m_wake, std::nullopt);
    m_reader = std::make_unique<WireReader>(*m_source);
    std::vector<std::function<void()>> handlers;
    {
        const std::lock_guard lock(m_mutex);
        m_killable = connection.Lifetime;
        handlers = m_restartedHandlers;
    }
    m_connection = std::move(connection);
    if (m_generation.fetch_add(1) > 0) {
        for (const auto &handler : handlers) {
            handler();
        }
    }
    m_renderMemoryOffered = false;
    m_renderMemoryShared = false;
    if (m_renderMemory == RenderMemory::OnStart) {
        ShareRenderMemory();
    }
}

// Without render slots (no memfd here, or a worker that refuses them) pages come through the pipe. The
// slot shared first is the one the next page will most likely take, now mapped and present on both sides,
// so that the first page touches no new memory.
void PdfWorkerClient::ShareRenderMemory()
{
    m_renderMemoryOffered = true;
    std::shared_ptr<RenderSlot> slot;
    try {
        slot = m_renderSlots->Lease(RenderSlotPool::FirstBytes);
    } catch (const core::Exception &) {
        return;
    }
    WireWriter request;
    Wire::WriteRequest(request, Wire::ShareRenderMemoryRequest {::getpid(), slot->Memory->Descriptor(), slot->Number});
    try {
        Exchange(request, [](WireReader &) {});
        m_renderMemoryShared = true;
    } catch (const PdfException &) {
        // Refused in an error reply that was read whole: the worker stays, without render memory.
    }
}

std::shared_ptr<RenderSlot> PdfWorkerClient::RenderSlotFor(qint64 bytes)
{
    if (!m_renderMemoryOffered) {
        ShareRenderMemory();
    }
    if (!m_renderMemoryShared || bytes <= 0 || bytes > SharedRenderMemory::MaxBytes) {
        return nullptr;
    }
    try {
        return m_renderSlots->Lease(bytes);
    } catch (const core::Exception &) {
        return nullptr; // no room for it: this page takes the pipe
    }
}

qint32 PdfWorkerClient::EnsureOpen(RemotePdfDocument &doc)
{
    const int generation = m_generation.load();
    const RemotePdfDocument::WorkerSlot slot = doc.SlotIn(*this);
    if (slot.Generation == generation && slot.Id != 0) {
        return slot.Id;
    }
    WireWriter request;
    Wire::WriteRequest(request, Wire::OpenRequest {doc.WorkerPath(), doc.Password()});
    Exchange(request, [this, &doc, generation](WireReader &reader) {
        doc.Apply(*this, Wire::ReadReply<Wire::OpenReply>(reader), generation);
    });
    return doc.SlotIn(*this).Id;
}

void PdfWorkerClient::Exchange(const WireWriter &request, const std::function<void(WireReader &)> &read)
{
    m_source->Watch(m_wake, std::chrono::steady_clock::now() + DeadlineFor(request.FirstByte()));
    bool statusRead = false;
    bool replyRead = false;
    try {
        FdSink sink(m_connection->ToWorker);
        request.SendTo(sink);
        const quint8 status = m_reader->ReadByte();
        statusRead = true;
        if (status == StatusOutOfMemory) {
            throw PdfWorkerException::OutOfMemory(); // the worker ends after this byte
        }
        if (status != StatusOk) {
            PdfException error = ReadError(*m_reader);
            replyRead = status != StatusRefused; // a worker that refused a request ends after its reply
            throw error;
        }
        read(*m_reader);
        replyRead = true;
    } catch (const PdfWorkerException &) {
        DropWorker();
        throw;
    } catch (const core::IOException &) {
        DropWorker();
        throw PdfWorkerException::Stopped();
    } catch (const core::TimeoutException &) {
        AbandonWorker();
        throw PdfWorkerException::TimedOut();
    } catch (const core::OperationCanceledException &) {
        if (statusRead || request.FirstByte() != Wire::SearchRequest::Opcode) {
            AbandonWorker();
        } else {
            StopRunningSearch(read);
        }
        throw;
    } catch (...) {
        if (!replyRead) {
            DropWorker(); // the rest of the reply is unread: the next reply would
                          // start in its middle
        }
        throw;
    }
}

// A search stops between pages when asked, which keeps the worker and its open documents; its reply, an
// error or the hits when it ended first, is read whole so that the pipes stay in step. A worker that does
// not answer within the grace is ended.
void PdfWorkerClient::StopRunningSearch(const std::function<void(WireReader &)> &read) noexcept
{
    try {
        m_source->Watch(-1, std::chrono::steady_clock::now() + ShutdownGrace);
        WireWriter cancel;
        cancel.WriteByte(OpCancel);
        FdSink sink(m_connection->ToWorker);
        cancel.SendTo(sink);
        if (m_reader->ReadByte() == StatusOk) {
            read(*m_reader);
        } else {
            (void)ReadError(*m_reader);
        }
    } catch (...) {
        AbandonWorker();
    }
}

void PdfWorkerClient::DropWorker() noexcept
{
    {
        const std::lock_guard lock(m_mutex);
        m_killable.reset();
    }
    m_reader.reset();
    m_source.reset();
    m_connection.reset(); // the last owner of the lifetime ends the worker
}

void PdfWorkerClient::AbandonWorker() noexcept
{
    KillWorker(); // it is still at work: ending it in order would wait for it
    DropWorker();
}

void PdfWorkerClient::KillWorker() noexcept
{
    const std::lock_guard lock(m_mutex);
    if (m_killable) {
        m_killable->Kill();
    }
}

QCoro::Task<std::shared_ptr<IRemotePdfDocument>> PdfWorkerClient::OpenAsync(
    QString path, std::optional<QString> password, std::stop_token stop)
{
    co_return co_await OpenForViewingAsync(std::move(path), std::move(password), shared_from_this(), stop);
}

QCoro::Task<std::shared_ptr<IRemotePdfDocument>> PdfWorkerClient::OpenForViewingAsync(
    QString path, std::optional<QString> password, std::shared_ptr<PdfWorkerClient> longWork, std::stop_token stop)
{
    if (longWork == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("longWork"));
    }
    auto doc = std::make_shared<RemotePdfDocument>(
        shared_from_this(), std::move(longWork), std::move(path), std::move(password));
    (void)co_await RequestAsync<bool>(doc, WriteStep(), ReadStep<bool>(), stop);
    co_return std::static_pointer_cast<IRemotePdfDocument>(doc);
}

QCoro::Task<int> PdfWorkerClient::ComposeAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> given,
    std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QIODevice *output, std::stop_token stop)
{
    const std::vector<std::shared_ptr<RemotePdfDocument>> sources = OwnDocuments(given, *this);
    if (output == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("output"));
    }
    CheckPlan(plan);
    // Written once before the gate: an edit that cannot be written fails here and nothing is sent.
    Wire::ComposeRequest compose {{}, std::move(plan), std::move(edits)};
    (void)Wire::Encode(compose);

    std::shared_ptr<PdfWorkerClient> self = shared_from_this();
    const AsyncGate::Admission admission = co_await EnterAsync(stop);
    const Wire::DocumentReply reply = co_await core::RunOnPool([self, sources, compose, output, stop]() mutable {
        return self->Watched(stop, [&] {
            self->EnsureWorker();
            compose.Sources.clear();
            for (const auto &source : sources) {
                compose.Sources.push_back(self->EnsureOpen(*source));
            }
            WireWriter request;
            Wire::WriteRequest(request, compose);
            Wire::DocumentReply result {.PageCount = 0, .Pdf = {.Bytes = {}, .Output = output, .WriteFailure = {}}};
            self->Exchange(request, [&result](WireReader &reader) { Wire::ReadReplyInto(reader, result); });
            return result;
        });
    });
    co_return PageCountOf(reply);
}

QCoro::Task<int> PdfWorkerClient::CreateAsync(
    creation::PdfCreateRequest request, QIODevice *output, std::stop_token stop)
{
    if (output == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("output"));
    }
    if (const auto *images = std::get_if<creation::ImagesPdfRequest>(&request);
        images != nullptr && images->Images.size() > Wire::MaxCreateImages) {
        throw core::ArgumentException(QStringLiteral("Choose at most 10,000 images."), QStringLiteral("request"));
    }
    Wire::CreateRequest create {std::move(request)};
    (void)Wire::Encode(create); // a request that cannot be written fails here and nothing is sent
    const Wire::DocumentReply reply = co_await SendAsync(*this, nullptr, std::move(create), std::move(stop),
        Wire::DocumentReply {.PageCount = 0, .Pdf = {.Bytes = {}, .Output = output, .WriteFailure = {}}});
    co_return PageCountOf(reply);
}

QCoro::Task<> PdfWorkerClient::ProtectAsync(
    QString input, std::optional<QString> inputPassword, QString output, PdfProtection protection, std::stop_token stop)
{
    PdfWorkerPending::ProtectRequest request {.Input = std::move(input),
        .InputPassword = std::move(inputPassword),
        .Output = std::move(output),
        .UserPassword = protection.UserPassword,
        .OwnerPassword = protection.OwnerPassword,
        .Print = static_cast<int>(protection.Print),
        .AllowCopy = protection.AllowCopy,
        .AllowEdit = protection.AllowEdit,
        .AllowComments = protection.AllowComments,
        .AllowForms = protection.AllowForms,
        .AllowAssemble = protection.AllowAssemble};
    (void)co_await SendAsync(*this, nullptr, Wire::ProtectRequest {std::move(request)}, std::move(stop));
}

QCoro::Task<> PdfWorkerClient::RemoveProtectionAsync(
    QString input, QString password, QString output, std::stop_token stop)
{
    (void)co_await SendAsync(*this, nullptr,
        Wire::UnprotectRequest {std::move(input), std::move(password), std::move(output)}, std::move(stop));
}

QCoro::Task<qint64> PdfWorkerClient::CompressAsync(QString input, std::optional<QString> inputPassword, QString output,
    PdfCompression level, bool removeMetadata, std::stop_token stop)
{
    PdfWorkerPending::CompressRequest request {.Input = std::move(input),
        .InputPassword = std::move(inputPassword),
        .Output = std::move(output),
        .Level = static_cast<int>(level),
        .RemoveMetadata = removeMetadata};
    const Wire::CompressReply reply
        = co_await SendAsync(*this, nullptr, Wire::CompressRequest {std::move(request)}, std::move(stop));
    co_return reply.Bytes;
}

QCoro::Task<QString> PdfWorkerClient::RunToolTextAsync(QString name, QString argumentsJson, std::stop_token stop)
{
    co_return co_await RunToolTextAsync(nullptr, std::move(name), std::move(argumentsJson), std::move(stop));
}

// The reply is read whole as text before it is parsed, so a reply that is not the expected JSON leaves
// the worker in step.
QCoro::Task<QString> PdfWorkerClient::RunToolTextAsync(
    std::shared_ptr<RemotePdfDocument> doc, QString name, QString argumentsJson, std::stop_token stop)
{
    const Wire::TextReply reply = co_await SendAsync(
        *this, std::move(doc), Wire::ToolRequest {0, std::move(name), std::move(argumentsJson)}, std::move(stop));
    co_return reply.Text;
}

QCoro::Task<> PdfWorkerClient::StartAsync()
{
    // A request with nothing to send: the exchange starts the worker, shares the render memory and ends.
    (void)co_await RequestAsync<bool>(nullptr, WriteStep(), ReadStep<bool>(), {});
}

QCoro::Task<> PdfWorkerClient::SimulateCrashAsync()
{
    WriteStep write = [](WireWriter &writer, qint32) { writer.WriteByte(OpExitAbruptly); };
    ReadStep<bool> read = [](WireReader &reader) { return reader.ReadBool(); };
    (void)co_await RequestAsync<bool>(nullptr, std::move(write), std::move(read), {});
    // The worker answers nothing, so the exchange above has already failed; an
    // answer is a fault.
    throw PdfWorkerException::Stopped();
}

QCoro::Task<> PdfWorkerClient::DisposeAsync()
{
    std::shared_ptr<PdfWorkerClient> self = shared_from_this();
    // A worker that hangs inside a request would hold the gate for ever: kill it
    // after a grace period.
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, [self] { self->KillWorker(); });
    killer.start(ShutdownGrace);
    const AsyncGate::Admission admission = co_await m_gate.AcquireAsync();
    killer.stop();
    m_disposed = true;
    co_await core::RunOnPool([self] { self->DropWorker(); });
}

} // namespace quorin::pdfengine::worker
