/*
 * Answers worker requests from scripts kept in a map by path, and logs their arguments for the
 * test to read. Open, protect, remove-protection and compress log first, then call Enter, which
 * throws for a stopped token or a queued failure, and only then look up the script; a refused
 * request is therefore logged too. Compose checks its sources before it logs. The requests that
 * write a document register a script for their output, so a later open of that path finds it.
 */
#include "tests/app/kit/FakePdfWorkerClient.h"

#include "tests/app/kit/FakeRemotePdfDocument.h"
#include "tests/engine/EngineTestFiles.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

namespace vellix::testing {

using quorin::core::ArgumentException;
using quorin::core::ArgumentOutOfRangeException;
using quorin::core::OperationCanceledException;
using quorin::pdfengine::PdfCompression;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::PdfProtection;
using quorin::pdfengine::worker::IRemotePdfDocument;

// The constructor is private, which std::make_shared could not call. The client must be owned by a
// shared_ptr because OpenAsync uses shared_from_this.
std::shared_ptr<FakePdfWorkerClient> FakePdfWorkerClient::Create()
{
    return std::shared_ptr<FakePdfWorkerClient>(new FakePdfWorkerClient());
}

void FakePdfWorkerClient::AddDocument(const QString &path, FakeDocument document)
{
    // Replacing a script assigns into the existing map entry, so a reference obtained from
    // Document stays valid and shows the new script; references to its old pages do not.
    m_documents.insert_or_assign(path, std::move(document));
}

FakeDocument &FakePdfWorkerClient::Document(const QString &path)
{
    // Looks up with find, as operator[] would quietly register an empty document for a mistyped
    // path.
    const auto found = m_documents.find(path);
    if (found == m_documents.end()) {
        throw ArgumentException(QStringLiteral("No document is scripted for %1.").arg(path), QStringLiteral("path"));
    }
    return found->second;
}

bool FakePdfWorkerClient::HasDocument(const QString &path) const
{
    return m_documents.contains(path);
}

// Resumes the held requests one after another inside this call; each runs until it finishes or
// suspends again. Count drops to zero before the first one resumes. If a resumed request causes
// Hold to be called again, later requests gather in the emptied m_waiting while the rest of the
// local list still resumes.
void RequestHold::Release()
{
    m_held = false;
    // A resumed request may start another one; take the list first so that one runs at once.
    const std::vector<std::coroutine_handle<>> held = std::exchange(m_waiting, {});
    for (const std::coroutine_handle<> request : held) {
        request.resume();
    }
}

void FakePdfWorkerClient::SimulateWorkerRestart()
{
    // Handlers run in the order they were registered, before this call returns.
    for (const std::function<void()> &handler : m_restartedHandlers) {
        handler();
    }
}

// Counts requests, not finished renders: RenderAsync records before it waits or checks, so held,
// failed and cancelled renders are included.
int FakePdfWorkerClient::RenderCount(const QString &path, int page) const
{
    return static_cast<int>(std::count_if(m_renders.begin(), m_renders.end(),
        [&](const FakeRenderRequest &render) { return render.Path == path && render.Page == page; }));
}

void FakePdfWorkerClient::AddWorkerRestartedHandler(std::function<void()> handler)
{
    m_restartedHandlers.push_back(std::move(handler));
}

void FakePdfWorkerClient::Enter(FakeCall call, const std::stop_token &stop)
{
    // Checked before the failures, so a cancelled request does not use one up: it stays queued for
    // the next request of that kind.
    if (stop.stop_requested()) {
        throw OperationCanceledException();
    }
    std::vector<std::exception_ptr> &failures = m_failures[call];
    if (!failures.empty()) {
        // Copied out because erase destroys the queue's element. With failures A and B queued, the
        // first request throws A, the second B, and the third is answered.
        const std::exception_ptr failure = failures.front();
        failures.erase(failures.begin());
        std::rethrow_exception(failure);
    }
}

const FakeDocument &FakePdfWorkerClient::Readable(const QString &path, const std::optional<QString> &password) const
{
    // A file being written atomically is checked before it is moved into place: it reads as its target.
    auto found = m_documents.find(path);
    // The path itself goes first, so a script registered under a temporary name wins over that of
    // its target.
    if (found == m_documents.end()) {
        found = m_documents.find(TargetOfPartial(path));
    }
    if (found == m_documents.end()) {
        throw PdfException(PdfError::FileNotFound, QStringLiteral("The file could not be read."));
    }
    // An absent password differs from a set one, so it fails just as a wrong one does. For a
    // document without a Password, whatever the caller passes is ignored.
    if (found->second.Password && found->second.Password != password) {
        throw PdfException(PdfError::PasswordRequired,
            QStringLiteral("The document is password protected, or the password is wrong."));
    }
    return found->second;
}

QCoro::Task<std::shared_ptr<IRemotePdfDocument>> FakePdfWorkerClient::OpenAsync(
    QString path, std::optional<QString> password, std::stop_token stop)
{
    m_opens.push_back({path, password});
    Enter(FakeCall::Open, stop);
    const FakeDocument &document = Readable(path, password);
    // The document shares ownership of the client, so the client lives at least as long as the
    // documents it opened. The script is passed for what is fixed at open; later requests look it
    // up again by path.
    co_return std::make_shared<FakeRemotePdfDocument>(shared_from_this(), path, password, document);
}

// Builds the script of a composed document, one page per plan step in plan order. The sources'
// outline, information, password and search hits are not carried over.
FakeDocument FakePdfWorkerClient::Composed(
    const std::vector<const FakeDocument *> &sources, const std::vector<PdfPagePlan> &plan) const
{
    FakeDocument result;
    for (const PdfPagePlan &step : plan) {
        // Tested before the range check, because Blank is a marker and not an index into sources.
        if (step.Source == PdfPagePlan::Blank) {
            FakePage blank;
            blank.Size = {step.BlankWidth, step.BlankHeight};
            result.Pages.push_back(blank);
            continue;
        }
        if (step.Source < 0 || step.Source >= static_cast<int>(sources.size())) {
            throw ArgumentOutOfRangeException(QStringLiteral("plan"), QStringLiteral("A plan names a missing source."));
        }
        const std::vector<FakePage> &pages = sources[static_cast<std::size_t>(step.Source)]->Pages;
        if (step.Page < 0 || step.Page >= static_cast<int>(pages.size())) {
            throw PdfException::PageNotFound(step.Page);
        }
        // A copy, so that turning the page leaves the source's script as it was.
        FakePage page = pages[static_cast<std::size_t>(step.Page)];
        // An odd number of quarter turns swaps the sides: 612 x 792 turned once becomes 792 x 612,
        // turned twice it stays. A negative odd number gives -1 here, hence the comparison with
        // zero.
        if (step.QuarterTurns % 2 != 0) {
            page.Size = {page.Size.Height, page.Size.Width};
        }
        // A scripted geometry describes the page before the turn; without it GeometryOrPlain
        // derives one from the new Size.
        page.Geometry.reset();
        result.Pages.push_back(std::move(page));
    }
    return result;
}

QCoro::Task<int> FakePdfWorkerClient::ComposeAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> sources,
    std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QIODevice *output, std::stop_token stop)
{
    FakeComposeCall call {{}, plan, std::move(edits)};
    std::vector<const FakeDocument *> scripts;
    for (const std::shared_ptr<IRemotePdfDocument> &source : sources) {
        const auto *fake = dynamic_cast<const FakeRemotePdfDocument *>(source.get());
        // The cast gives null both for a null source and for a document of another class. A
        // document of another client is refused because its path would be looked up in the wrong
        // map.
        if (fake == nullptr || !fake->IsOpenedBy(*this) || fake->IsDisposed()) {
            throw ArgumentException(
                QStringLiteral("A source document was not opened by this client."), QStringLiteral("sources"));
        }
        call.Sources.append(fake->Path());
        // Points into m_documents, whose entries keep their address when others are added, so the
        // pointers survive the wait below.
        scripts.push_back(&Document(fake->Path()));
    }
    m_composes.push_back(call);
    // Comes before the wait, unlike in RenderAsync: a compose that is stopped while held still
    // completes once released.
    Enter(FakeCall::Compose, stop);
    co_await m_composeHold.Wait();
    // Runs after the wait, so changes made to a source's script while the compose was held appear
    // in the result.
    FakeDocument result = Composed(scripts, plan);

    WriteDocument(std::move(result), *output);
    co_return static_cast<int>(plan.size());
}

// An input that exists only as a script needs no file: then nothing is written and only the
// output's script is registered.
void FakePdfWorkerClient::Derive(const QString &input, const QString &output, FakeDocument document)
{
    if (QFileInfo::exists(input)) {
        // QFile::copy does not overwrite, so an earlier output has to go first. Input and output
        // must therefore be different files.
        QFile::remove(output);
        if (!QFile::copy(input, output)) {
            throw PdfException(PdfError::WriteFailed, QStringLiteral("The document could not be written."));
        }
    }
    // Reached only when the copy succeeded, so a failed write registers no script.
    AddDocument(output, std::move(document));
}

QCoro::Task<> FakePdfWorkerClient::ProtectAsync(
    QString input, std::optional<QString> inputPassword, QString output, PdfProtection protection, std::stop_token stop)
{
    m_protects.push_back({input, inputPassword, output, protection});
    Enter(FakeCall::Protect, stop);
    // Changes a copy, so the input still opens as before. The bytes on disk are copied unchanged;
    // the protection exists only in the script.
    FakeDocument protectedCopy = Readable(input, inputPassword);
    // With an empty user password the output opens without one, yet is still marked as encrypted.
    protectedCopy.Password = protection.UserPassword.isEmpty() ? std::nullopt : std::optional(protection.UserPassword);
    protectedCopy.Info.IsEncrypted = true;
    Derive(input, output, std::move(protectedCopy));
    co_return;
}

QCoro::Task<> FakePdfWorkerClient::RemoveProtectionAsync(
    QString input, QString password, QString output, std::stop_token stop)
{
    m_removeProtections.push_back({input, password, output});
    Enter(FakeCall::RemoveProtection, stop);
    // A wrong password throws here, before the output is touched.
    FakeDocument plain = Readable(input, password);
    plain.Password.reset();
    plain.Info.IsEncrypted = false;
    Derive(input, output, std::move(plain));
    co_return;
}

QCoro::Task<qint64> FakePdfWorkerClient::CompressAsync(QString input, std::optional<QString> inputPassword,
    QString output, PdfCompression level, bool removeMetadata, std::stop_token stop)
{
    m_compresses.push_back({input, inputPassword, output, level, removeMetadata});
    Enter(FakeCall::Compress, stop);
    // The script passes through unchanged, password included; level and removeMetadata are only
    // recorded.
    Derive(input, output, Readable(input, inputPassword));
    // The size of the copied file, so equal to the input's. It is 0 when the input is only
    // scripted and no output file exists.
    co_return QFileInfo(output).size();
}

QCoro::Task<QString> FakePdfWorkerClient::RunToolTextAsync(QString name, QString, std::stop_token)
{
    throw quorin::core::NotSupportedException(QStringLiteral("The scripted worker runs no tool %1.").arg(name));
    // Never reached, but it makes this function a coroutine: the exception then arrives when the
    // task is awaited instead of leaving the call itself.
    co_return {};
}

} // namespace vellix::testing
