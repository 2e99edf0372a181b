// The reader's certificate signing: the signing dialog, the pending certificate of a visible signature and
// the signing run.

#include "app/Signing/CertificateSigningController.h"

#include "app/Marks/MarksController.h"
#include "app/Reader/DocumentBytes.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Stamps/SignatureDesk.h"
#include "app/Signatures/SignaturesController.h"
#include "app/Signing/CertificateSignViewModel.h"
#include "app/Signing/CertificateStamp.h"
#include "app/Signing/RevocationClient.h"
#include "app/Signing/TimestampClient.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/signing/NssCertificateStore.h"
#include "engine/signing/PdfSigner.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace lumivelle::signing {

namespace {

using quorin::localization::Localizer;
using quorin::localization::Text;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::signing::NssCertificateStore;
using quorin::pdfengine::signing::PdfLongTermValidation;
using quorin::pdfengine::signing::PdfSigner;
using quorin::pdfengine::signing::PdfSignRequest;
using quorin::pdfengine::signing::X509Certificate;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::commands::WhileAlive;
using reader::PdfTabViewModel;

constexpr const char *certificateSignView = "qrc:/Lumivelle/Signing/CertificateSignDialog.qml";

// An absent or empty server gives an empty callback, so the signer is handed nothing to call.
// Otherwise the callback holds its own copy of the address, because it runs on the pool while the
// controller's member may change.
PdfSigner::TimestampCallback TimestampFor(const std::optional<QString> &server)
{
    if (!server || server->isEmpty()) {
        return {};
    }
    return [server = *server](const QByteArray &query) { return TimestampClient::Request(server, query); };
}

struct SignedBytes {
    QByteArray Pdf;
    QStringList NotCovered; // certificates that long-term validation found no revocation status for
};

// Everything a signing run needs off the UI thread, copied: the pool never touches the reader.
struct SigningJob {
    QString Source;
    PdfSignRequest Request;
    X509Certificate Certificate;
    PdfSigner::TimestampCallback Timestamp;
    std::optional<QString> Password;
    std::vector<X509Certificate> Chain;
    PdfSigner::CmsMaker Key; // set for a certificate whose key stays in the certificate database
};

// Runs on the pool and works from the job alone. NotCovered stays empty here; SignDocumentAsync
// fills it when validation data is added afterwards.
SignedBytes SignJob(const SigningJob &job)
{
    const QByteArray pdf = reader::ReadDocumentBytes(job.Source);
    // With a key callback the signer gets the callback and no chain, so job.Chain matters only for
    // a certificate that is used without one.
    if (job.Key) {
        return {PdfSigner::Sign(pdf, job.Request, job.Certificate, job.Key, job.Timestamp, job.Password), {}};
    }
    return {PdfSigner::Sign(pdf, job.Request, job.Certificate, job.Timestamp, job.Password, job.Chain), {}};
}

constexpr int maxPasswordTries = 3;

// Unlocks the certificate database or token of entry with the password asked through the standard prompt,
// at most three times. False when the user cancels or the last password is wrong.
QCoro::Task<bool> UnlockAsync(quorin::ui::services::IDialogService *dialogs, NssCertificateStore::Entry entry)
{
    const Localizer &texts = Localizer::Current();
    // The condition is tested before each prompt, so an entry that is already unlocked asks for
    // nothing and a right password ends the loop early. With three wrong ones, attempts 0, 1 and 2
    // each prompt and the loop then falls through.
    for (int attempt = 0; attempt < maxPasswordTries && entry.NeedsPassword(); ++attempt) {
        QString message = texts.Format(QStringLiteral("pdf.cert.store.password"), {entry.TokenName()});
        if (attempt > 0) {
            message = Text("pdf.cert.store.password.again") + QLatin1Char(' ') + message;
        }
        std::optional<QString> password
            = co_await dialogs->PromptPasswordAsync(Text("pdf.cert.store.password.title"), message);
        if (!password) {
            co_return false;
        }
        // Checking a database password derives its key on purpose slowly: not on the UI thread.
        (void)co_await quorin::core::RunOnPool([entry, password = *password] { return entry.Unlock(password); });
        password->fill(QChar(u'\0'));
    }
    // Unlock's own result is discarded above and the entry is asked again instead. This relies on
    // the copy handed to the pool and this one standing for the same token.
    co_return !entry.NeedsPassword();
}

} // namespace

// The document, marks, signatures and versions objects are kept as references, so they must
// outlive this controller.
CertificateSigningController::CertificateSigningController(reader::DocumentContext &document,
    marks::MarksController &marks, signatures::SignaturesController &signatures, versions::VersionsController &versions,
    DialogPresenter presentDialog, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_marks(marks)
    , m_signatures(signatures)
    , m_versions(versions)
    , m_presentDialog(std::move(presentDialog))
{
    Declare({
        {"signWithCertificateCommand", "pdf.signWithCertificate", "pdf.cmd.signWithCertificate", nullptr, nullptr, {},
            quorin::ui::commands::Async([this] { return SignWithCertificateAsync(); })},
    });
    // A signature or a stamp waiting for its click replaces a certificate that waited.
    connect(&m_signatures, &signatures::SignaturesController::PlacingBegins, this,
        &CertificateSigningController::ReleasePendingCertificate);
}

// Gives the fetch that was set, or the application's when m_revocationFetch is empty. The default
// is a static built on first use, so the reference returned for it stays valid for callers.
const PdfLongTermValidation::Fetch &CertificateSigningController::RevocationFetch() const
{
    static const PdfLongTermValidation::Fetch application
        = [](const QUrl &address, const std::optional<QByteArray> &body) {
              return RevocationClient::Fetch(address, body);
          };
    return m_revocationFetch ? m_revocationFetch : application;
}

void CertificateSigningController::ReportFailure(const QString &message) const
{
    m_document.Notify(quorin::ui::shell::NotificationSeverity::Error, Text("pdf.cert.failed"), message);
}

QCoro::Task<> CertificateSigningController::SignWithCertificateAsync()
{
    // The tab can be closed while the dialog or the password prompt is open, so it is held weakly
    // and tested again before signing.
    const QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    if (!tab) {
        co_return;
    }
    // A document that forbids changes is refused before the dialog opens. An encrypted one that
    // allows them goes on, and SignDocumentAsync takes its opening password later.
    const quorin::pdfengine::PdfDocumentInfo info = tab->Document().Info();
    if (info.IsEncrypted && !info.CanModify) {
        ReportFailure(Text("pdf.cert.encrypted"));
        co_return;
    }
    quorin::ui::services::IDialogService &dialogs = m_document.Services().Dialogs();
    CertificateSignViewModel model(dialogs);
    // Whatever happens, the dialog lets go of every certificate it read except the chosen one.
    const auto dispose = qScopeGuard([&model] { model.Dispose(); });
    co_await WhileAlive(this, m_presentDialog(&model, certificateSignView));
    if (!model.Result()) {
        co_return;
    }
    // The choices move from the dialog's model into members because a visible signature is signed
    // only at a later click, when the model is gone. A ticked time-stamp with a blank address is
    // kept as an empty string, for which TimestampFor gives no callback.
    m_timestampServer = model.AddTimestamp() ? std::optional(model.TimestampServer().trimmed()) : std::nullopt;
    m_addValidationDataOnSign = model.AddValidationData();
    m_signingChain = model.ResultChain();
    // Cleared first, so a certificate from a file is never signed with the database key of an
    // earlier run.
    m_signingKey = {};
    if (const std::optional<NssCertificateStore::Entry> entry = model.ResultEntry()) {
        const bool unlocked = co_await WhileAlive(this, UnlockAsync(&dialogs, *entry));
        if (!unlocked) {
            if (entry->NeedsPassword()) {
                ReportFailure(Text("pdf.cert.store.password.wrong"));
            }
            co_return;
        }
        // The callback owns a copy of the entry, since it is called from the pool and, for a
        // visible signature, after this coroutine has ended.
        m_signingKey = [entry = *entry](const QByteArray &content) { return entry.SignDetached(content); };
    }
    // A visible signature stops here with the certificate pending; PlaceSignatureAsync carries on
    // at the click. The members set above must still hold this run's choices by then.
    if (model.Visible()) {
        BeginCertificatePlacing(*model.Result(), model.Reason().trimmed(), model.Location().trimmed());
        co_return;
    }
    if (!tab) {
        co_return;
    }
    PdfSignRequest request;
    // The tab counts pages from one and the request from zero, as page->Index() does for a visible
    // signature: current page 5 is signed as page 4.
    request.Page = tab->CurrentPage() - 1;
    request.Reason = model.Reason().trimmed();
    request.Location = model.Location().trimmed();
    (void)co_await SignDocumentAsync(tab, *model.Result(), std::move(request));
}

void CertificateSigningController::BeginCertificatePlacing(
    X509Certificate certificate, QString reason, QString location)
{
    // The order matters: the old certificate goes first and the new one is stored last. Signals
    // raised by switching the tool or dropping the pending signature then find nothing to release,
    // whereas a certificate stored earlier could be lost to them.
    ReleasePendingCertificate();
    // Any other tool lets go of the certificate (Escape picks Select).
    connect(&m_marks, &marks::MarksController::ToolChanged, this,
        &CertificateSigningController::ReleaseCertificateUnlessSigning, Qt::UniqueConnection);
    m_marks.SetTool(reader::MarkTool::Signature);
    m_signatures.Signatures().DropPending();
    m_pendingCertificate = PendingCertificate {std::move(certificate), std::move(reason), std::move(location)};
    m_document.Notify(
        quorin::ui::shell::NotificationSeverity::Info, Text("pdf.sign.place.title"), Text("pdf.cert.place"));
}

void CertificateSigningController::ReleasePendingCertificate()
{
    m_pendingCertificate.reset();
}

// Connected once, at the first placing, and left connected. Choosing the Signature tool again
// therefore keeps the certificate, and for any other tool the release does no harm when nothing is
// pending.
void CertificateSigningController::ReleaseCertificateUnlessSigning()
{
    if (m_marks.Tool() != reader::MarkTool::Signature) {
        ReleasePendingCertificate();
    }
}

QCoro::Task<bool> CertificateSigningController::PlaceCertificateSignatureAsync(
    reader::PdfPageViewModel *page, double x, double y)
{
    // Both refusals come before the certificate is taken out of the member, so the user can turn
    // the view back and click again.
    if (!m_pendingCertificate || !m_marks.ViewIsUpright()) {
        co_return false;
    }
    // From here this run owns the certificate, also when it fails.
    const PendingCertificate pending = std::move(*m_pendingCertificate);
    // Moving from the optional's value leaves the optional engaged. Without the reset
    // HasPendingCertificate would stay true, and a second click during the awaits below would
    // start another run with a moved-from certificate.
    m_pendingCertificate.reset();
    const QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    const QPointer<reader::PdfPageViewModel> alive(page);
    // A page is accepted only when it belongs to the selected tab, because the click is converted
    // and the document signed through that tab.
    if (!tab || page == nullptr || &page->Owner() != tab) {
        co_return false;
    }
    // The page's geometry has to be there before ToPdf converts the click. Tab and page may both
    // disappear during the wait, hence the second test.
    co_await WhileAlive(this, tab->EnsureGeometryAsync(page));
    if (!tab || !alive) {
        co_return false;
    }
    PdfMark stamp = CertificateStamp::Make(page->Index(), tab->ToPdf(*page, x, y), pending.Certificate.DisplayName(),
        pending.Reason, QDateTime::currentDateTime());
    // Leaving the Signature tool before signing keeps further clicks from placing anything while
    // the run is under way. The tool change cannot release this certificate, which is already held
    // locally.
    m_marks.SetTool(reader::MarkTool::Select);
    m_marks.ClearMarkSelection();
    PdfSignRequest request;
    request.Page = page->Index();
    request.Reason = pending.Reason;
    request.Location = pending.Location;
    // The request goes out without a box; SignDocumentAsync sets Rect once the stamp has been laid
    // out.
    co_return co_await SignDocumentAsync(tab, pending.Certificate, std::move(request), std::move(stamp));
}

// Works in stages: write and measure the stamp if there is one, sign, add validation data if
// wanted, write the signed copy, open it, push it to the history and swap it into the tab. An
// error of type quorin::core::Exception only records its message in the try block; the clean-up
// and the report follow after it.
QCoro::Task<bool> CertificateSigningController::SignDocumentAsync(
    PdfTabViewModel *tab, X509Certificate certificate, PdfSignRequest request, std::optional<PdfMark> stamp)
{
    if (tab == nullptr || !m_document.IsOpen(tab)) {
        co_return false;
    }
    // Held until the tab shows the signed copy or the run has failed, so that no other change can
    // start from the same working copy meanwhile.
    std::optional<reader::DocumentContext::Change> change = m_document.TryBeginChange(Text("pdf.cert.signing"));
    if (!change) {
        co_return false;
    }
    // Checked by hand after the awaits below: a copy written or opened by then is let go even when this
    // controller went meanwhile.
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    quorin::ui::hosting::QuorinContext &services = m_document.Services();
    // The signed copy lies in the work folder because it becomes the tab's working copy, unlike
    // the stamped one, which is deleted at the end of the run.
    const QString signedCopy = services.WorkFolder().NewFilePath(QStringLiteral(".pdf"));
    // The stamped copy is a step on the way, never shown: the stamp and the signature are one change.
    const QString stampedCopy = stamp ? services.Temp().CreateTempFilePath(QStringLiteral(".pdf")) : QString();
    // Runs on each way out, early returns and exceptions included. Without a stamp the path is
    // empty and nothing is deleted.
    const auto removeStamped = qScopeGuard([&stampedCopy] {
        if (!stampedCopy.isEmpty()) {
            reader::EditHistory::Delete(stampedCopy);
        }
    });
    // Shared ownership keeps the history, the document and the client usable across the awaits
    // even when the tab or the controller is destroyed meanwhile.
    const std::shared_ptr<reader::EditHistory> history = tab->SharedHistory();
    const std::shared_ptr<IRemotePdfDocument> document = tab->SharedDocument();
    const std::optional<QString> password = reader::OpeningPassword(*document);
    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client = m_document.Client();
    // Tells DropFailed below whether the signed copy had already entered the history when the
    // error came.
    bool pushed = false;
    bool changed = false;
    QStringList notCovered;
    QString failure;
    try {
        // Filled from the members before the first await, so a later choice in the dialog cannot
        // alter this run. The certificate is copied rather than moved because the success message
        // still needs its name.
        SigningJob job {document->Path(), std::move(request), certificate, TimestampFor(m_timestampServer), password,
            m_signingChain, m_signingKey};
        if (stamp) {
            // Page and id are read now because the stamp is moved into the edit list below, while
            // both are needed afterwards to find it again.
            const int page = stamp->Page;
            const QString id = stamp->Id;
            co_await quorin::core::filesystem::AtomicFileWriter::WriteAsync(stampedCopy,
                [client, document,
                    edits = std::vector<quorin::pdfengine::PdfPageEdit> {quorin::pdfengine::PdfMarkEdit {
                        std::make_shared<const PdfMark>(std::move(*stamp))}}](
                    QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                    (void)co_await client->ComposeAsync(
                        {document}, reader::PagePlans::Identity(document->PageCount()), edits, &output, stop);
                },
                false, {});
            // The signature's box is the stamp as the worker laid it out (a text box sizes itself).
            const std::shared_ptr<IRemotePdfDocument> stamped = co_await client->OpenAsync(stampedCopy, password);
            // An error from reading the marks is kept and rethrown later, since C++ allows no
            // co_await inside a catch block and the stamped document has to be disposed of either
            // way.
            std::vector<PdfMark> marks;
            std::exception_ptr unread;
            try {
                marks = co_await stamped->GetMarksAsync(page);
            } catch (...) {
                unread = std::current_exception();
            }
            co_await stamped->DisposeAsync();
            if (unread) {
                std::rethrow_exception(unread);
            }
            // The page may hold other marks, so the stamp is looked up by the id it was created
            // with. When it is missing the run ends before anything is signed.
            const auto laidOut
                = std::find_if(marks.cbegin(), marks.cend(), [&id](const PdfMark &mark) { return mark.Id == id; });
            if (laidOut == marks.cend()) {
                throw quorin::core::InvalidDataException(QStringLiteral("The signature's stamp could not be placed."));
            }
            job.Request.Rect = PdfRect {laidOut->Left, laidOut->Bottom, laidOut->Right, laidOut->Top}.Normalized();
            // From here the job signs the stamped copy instead of the original, which puts the
            // stamp under the signature.
            job.Source = stampedCopy;
        }
        // The job is moved into the pool's function and must not be used after this line.
        SignedBytes result = co_await quorin::core::RunOnPool([job = std::move(job)] { return SignJob(job); });
        // The test of self guards the members used in this block. When the controller is gone the
        // step is skipped, and the signed copy is deleted further down.
        if (self && m_addValidationDataOnSign) {
            m_document.SetBusyText(Text("pdf.cert.ltv.busy"));
            // The capture copies the fetch function, so the pool does not depend on the reference
            // into the controller that RevocationFetch returns.
            quorin::pdfengine::signing::PdfValidationDataResult validated
                = co_await quorin::core::RunOnPool([pdf = result.Pdf, fetch = RevocationFetch(), password] {
                      return PdfLongTermValidation::Add(pdf, fetch, password);
                  });
            result.Pdf = std::move(validated.Pdf);
            result.NotCovered = std::move(validated.NotCovered);
        }
        notCovered = result.NotCovered;
        co_await quorin::core::RunOnPool([signedCopy, pdf = std::move(result.Pdf)] {
            quorin::core::filesystem::AtomicFileWriter::WriteAllBytes(signedCopy, pdf, false);
        });
        // Opened before the history or the tab is touched: a signed copy that cannot be opened
        // leaves both unchanged.
        std::shared_ptr<IRemotePdfDocument> opened = co_await client->OpenAsync(signedCopy, password);
        // self has to be tested first, because m_document is reached through this. The opened
        // document is disposed of before its file is deleted.
        if (!self || !guarded || !m_document.IsOpen(guarded)) {
            co_await opened->DisposeAsync();
            reader::EditHistory::Delete(signedCopy);
            change.reset();
            co_return false;
        }
        // Pushed before the swap, so a swap that is refused or throws has to be undone:
        // DiscardLast handles the refusal and DropFailed the error.
        history->Push(signedCopy);
        pushed = true;
        m_versions.QueueSnapshot(guarded->Path(), signedCopy, versions::PdfHistoryReason::Change);
        changed = co_await m_document.Editing().ReplaceAsync(
            guarded, std::move(opened), guarded->CurrentPage(), nullptr, true);
        if (!changed) {
            history->DiscardLast();
        }
    } catch (const quorin::core::Exception &error) {
        // The engine's, the worker's, the key's, the file system's and the time-stamp server's refusals.
        failure = error.Message();
    }
    // This uses only locals and the shared history, so it also cleans up when the controller no
    // longer exists. The members are used only after the next test.
    if (!failure.isEmpty()) {
        history->DropFailed(pushed, signedCopy);
    }
    if (!self) {
        co_return false;
    }
    // The change ends before the messages and RaiseEditState, so whatever reacts to them can
    // already begin a change of its own.
    change.reset();
    if (!failure.isEmpty()) {
        ReportFailure(failure);
        m_document.Editing().RaiseEditState();
        co_return false;
    }
    if (changed) {
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Success,
            Localizer::Current().Format(QStringLiteral("pdf.cert.signed"), {certificate.DisplayName()}),
            Text("pdf.cert.signed.hint"));
        // Comes in addition to the success message: the document is signed, but for the
        // certificates listed no revocation status was found.
        if (!notCovered.isEmpty()) {
            m_document.Notify(quorin::ui::shell::NotificationSeverity::Warning, Text("pdf.cert.ltv.partial.title"),
                Localizer::Current().Format(
                    QStringLiteral("pdf.cert.ltv.partial"), {notCovered.join(QStringLiteral(", "))}));
        }
    }
    co_return changed;
}

QCoro::Task<bool> CertificateSigningController::PlaceSignatureAsync(reader::PdfPageViewModel *page, double x, double y)
{
    // A certificate waiting for its click goes first, whatever else is pending.
    if (HasPendingCertificate()) {
        // The result is final. When the certificate is not placed, for example on a turned view,
        // the click is not passed on to the hand signatures.
        co_return co_await PlaceCertificateSignatureAsync(page, x, y);
    }
    co_return co_await m_signatures.PlaceSignatureAsync(page, x, y);
}

void CertificateSigningController::PlaceSignatureAt(reader::PdfPageViewModel *page, double x, double y)
{
    // The lambda captures nothing and takes the task as a parameter, because parameters live in
    // the coroutine's frame while captures would die with the temporary lambda. It also drops the
    // bool, turning the task into one without a result.
    quorin::ui::StartAndReport([](QCoro::Task<bool> placing) -> QCoro::Task<> { (void)co_await std::move(placing); }(
                                                                 PlaceSignatureAsync(page, x, y)),
        QStringLiteral("placing a signature or a stamp"));
}

} // namespace lumivelle::signing
