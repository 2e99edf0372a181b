/*
 * Builds the list of certificates a user can sign a PDF with and turns the chosen one into a
 * result for the caller. Two source lists, one from the certificate database and one from opened
 * files, are merged by ShowCertificates into the shown list, and the selection is an index into
 * that merged list, so a change to either source has to be followed by a new merge. Opening a file
 * runs the picker, then a load on a pool thread, then the merge. Sign copies the selected
 * certificate, its chain and its database entry into the results and asks the window to close;
 * Dispose afterwards empties the lists but leaves those results.
 */
#include "app/Signing/CertificateSignViewModel.h"

#include "app/Signing/Pkcs12File.h"
#include "engine/signing/CryptographicException.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/ValueListModel.h"
#include "ui/services/IDialogService.h"

#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>

namespace lumivelle::signing {

namespace {

using quorin::localization::Text;

// The reason the file gave no certificate, for the warning under the file row; empty when it gave one.
QString ProblemOf(const Pkcs12File::Contents &contents)
{
    // Only Loaded dereferences the certificate. LoadFileAsync relies on this: an empty text from
    // here means that a certificate is present and may sign.
    switch (contents.Result) {
    case Pkcs12File::Status::Loaded:
        return SigningCertificate::CanSign(*contents.Certificate) ? QString() : Text("pdf.cert.file.cannotSign");
    case Pkcs12File::Status::NoKey:
        return Text("pdf.cert.file.cannotSign");
    case Pkcs12File::Status::TooCostly:
        return Text("pdf.cert.file.costly");
    case Pkcs12File::Status::Failed:
        break;
    }
    return Text("pdf.cert.file.failed");
}

// The database's certificates that have a key and may sign; none when the database does not open (there
// is none, or it is damaged): the file certificates remain.
std::vector<SigningCertificate> StoreCertificates(const QString &directory)
{
    // Declared outside the try block, so entries collected before an exception are still returned.
    std::vector<SigningCertificate> out;
    try {
        const auto store = quorin::pdfengine::signing::NssCertificateStore::Open(directory);
        for (quorin::pdfengine::signing::NssCertificateStore::Entry &entry : store->Certificates()) {
            // The entry is tested before it is moved from; the other order would examine an
            // emptied one.
            if (SigningCertificate::AllowsSigning(entry.Certificate())) {
                out.emplace_back(std::move(entry));
            }
        }
    } catch (const quorin::pdfengine::signing::CryptographicException &) {
        // the reason is in the log
    }
    return out;
}

} // namespace

// Members are initialised in the order the header declares them: m_reasons comes before m_reason,
// which starts as its first entry. The commands must exist before the body runs, as selecting a
// certificate refreshes the sign command.
CertificateSignViewModel::CertificateSignViewModel(
    quorin::ui::services::IDialogService &dialogs, const QString &storeDirectory, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_model(new quorin::ui::ValueListModel<SigningCertificate>(this))
    , m_reasons({Text("pdf.cert.reason.approve"), Text("pdf.cert.reason.author"), Text("pdf.cert.reason.reviewed"),
          Text("pdf.cert.reason.agree")})
    , m_reason(m_reasons.front())
    , m_openFileCommand(new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return OpenFileAsync(); }, this))
    , m_signCommand(
          new quorin::ui::RelayCommand([this] { Sign(); }, [this] { return HasCertificate() && !m_isLoading; }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{
    m_storeCertificates = StoreCertificates(storeDirectory);
    ShowCertificates(0);
}

CertificateSignViewModel::~CertificateSignViewModel()
{
    // Covers a model destroyed without Dispose; after Dispose the password is empty and this does
    // nothing.
    WipePassword();
}

std::vector<quorin::ui::services::FileFilter> CertificateSignViewModel::FileFilter()
{
    return {{QStringLiteral("PKCS #12"), {QStringLiteral("*.pfx"), QStringLiteral("*.p12")}}};
}

quorin::ui::ValueListModelBase *CertificateSignViewModel::CertificatesModel() const
{
    return m_model;
}

const SigningCertificate *CertificateSignViewModel::Selected() const
{
    // The pointer leads into m_certificates and is valid only until the list is next rebuilt or
    // cleared, so callers should not keep it.
    return m_selected >= 0 && m_selected < static_cast<int>(m_certificates.size())
        ? &m_certificates[static_cast<std::size_t>(m_selected)]
        : nullptr;
}

void CertificateSignViewModel::SetSelectedIndex(int value)
{
    // Any index outside the list becomes -1, meaning no selection: with three entries 2 is kept,
    // while 3 and -5 both give -1.
    const int index = value >= 0 && value < static_cast<int>(m_certificates.size()) ? value : -1;
    if (m_selected == index) {
        return;
    }
    m_selected = index;
    Q_EMIT SelectedChanged();
    m_signCommand->RaiseCanExecuteChanged();
}

QStringList CertificateSignViewModel::ReasonSuggestions() const
{
    QStringList suggestions;
    for (const QString &reason : m_reasons) {
        if (reason.contains(m_reason, Qt::CaseInsensitive)) {
            suggestions.append(reason);
        }
    }
    return suggestions;
}

void CertificateSignViewModel::SetShowExpired(bool value)
{
    if (m_showExpired != value) {
        m_showExpired = value;
        Q_EMIT ShowExpiredChanged();
        // The rows shift when expired entries come or go, so the old index would point at another
        // certificate; the selection returns to the first row.
        ShowCertificates(0);
    }
}

void CertificateSignViewModel::ShowCertificates(int index)
{
    // File certificates lead and are not filtered by date. With one from a file and three from the
    // database, one of them expired, three rows are shown, or four with expired ones included.
    m_certificates = m_fileCertificates;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const SigningCertificate &certificate : m_storeCertificates) {
        // Only the end of the validity counts: one that is not valid yet is offered.
        if (m_showExpired || certificate.Certificate().NotAfter() > now) {
            m_certificates.push_back(certificate);
        }
    }
    m_model->Reset(m_certificates);
    Q_EMIT CertificatesChanged();
    // Cleared first so that selecting row 0 again counts as a change: the row may now hold another
    // certificate, and SetSelectedIndex returns early on an equal index.
    m_selected = -1;
    SetSelectedIndex(index);
}

void CertificateSignViewModel::SetReason(const QString &value)
{
    // The setters signal only on a real change, which keeps a two-way QML binding from echoing
    // back and forth.
    if (m_reason != value) {
        m_reason = value;
        Q_EMIT ReasonChanged();
    }
}

void CertificateSignViewModel::SetLocation(const QString &value)
{
    if (m_location != value) {
        m_location = value;
        Q_EMIT LocationChanged();
    }
}

void CertificateSignViewModel::SetVisible(bool value)
{
    if (m_visible != value) {
        m_visible = value;
        Q_EMIT VisibleChanged();
    }
}

void CertificateSignViewModel::SetFilePassword(const QString &value)
{
    if (m_filePassword != value) {
        // The old text is overwritten before the assignment lets go of its buffer.
        WipePassword();
        m_filePassword = value;
        Q_EMIT FilePasswordChanged();
    }
}

void CertificateSignViewModel::SetAddTimestamp(bool value)
{
    if (m_addTimestamp != value) {
        m_addTimestamp = value;
        Q_EMIT AddTimestampChanged();
    }
}

void CertificateSignViewModel::SetTimestampServer(const QString &value)
{
    if (m_timestampServer != value) {
        m_timestampServer = value;
        Q_EMIT TimestampServerChanged();
    }
}

void CertificateSignViewModel::SetAddValidationData(bool value)
{
    if (m_addValidationData != value) {
        m_addValidationData = value;
        Q_EMIT AddValidationDataChanged();
    }
}

void CertificateSignViewModel::SetProblem(const QString &value)
{
    if (m_problem != value) {
        m_problem = value;
        Q_EMIT ProblemChanged();
    }
}

void CertificateSignViewModel::SetIsLoading(bool value)
{
    if (m_isLoading != value) {
        m_isLoading = value;
        Q_EMIT IsLoadingChanged();
        // Signing is barred while a file loads, so the command has to be asked again at both ends
        // of the load.
        m_signCommand->RaiseCanExecuteChanged();
    }
}

QCoro::Task<> CertificateSignViewModel::OpenFileAsync()
{
    QPointer self(this);
    const QStringList files = co_await m_dialogs.OpenFilesAsync(Text("pdf.cert.file.choose"), false, FileFilter());
    // The model may be deleted while the picker is open, so self is tested before any member is
    // read. The password used is the one typed by the time the picker closes.
    if (!self || files.isEmpty()) {
        co_return;
    }
    (void)co_await LoadFileAsync(files.front(), m_filePassword);
}

QCoro::Task<bool> CertificateSignViewModel::LoadFileAsync(QString path, QString password)
{
    QPointer self(this);
    SetProblem({});
    SetIsLoading(true);
    // Ends the loading state on every exit, also when the read throws, and skips it when the model
    // has gone.
    const auto done = qScopeGuard([self] {
        if (self) {
            self->SetIsLoading(false);
        }
    });
    // The key derivations of a certificate file take long by design: never on the UI thread.
    Pkcs12File::Contents contents = co_await quorin::core::RunOnPool(
        [path = std::move(path), password = std::move(password)] { return Pkcs12File::Load(path, password); });
    // The pool work is not stopped by the model's end; its outcome is simply discarded here.
    if (!self) {
        co_return false;
    }
    const QString problem = ProblemOf(contents);
    if (!problem.isEmpty()) {
        SetProblem(problem);
        co_return false;
    }
    SigningCertificate entry(*contents.Certificate, true);
    entry.SetChain(std::move(contents.Chain));
    // Inserted in front, which makes it row 0 of the merged list, since file certificates come
    // first there.
    m_fileCertificates.insert(m_fileCertificates.begin(), std::move(entry));
    // The list moved down by one under the selection: select the new entry whatever was selected.
    ShowCertificates(0);
    co_return true;
}

void CertificateSignViewModel::Sign()
{
    const SigningCertificate *selected = Selected();
    // All three results are set together, so none is left from an earlier call, and before
    // closeRequested, whose handler may read them at once. They are copies, which is why Dispose
    // can clear the lists.
    m_result = selected == nullptr ? std::nullopt : std::optional(selected->Certificate());
    m_resultChain
        = selected == nullptr ? std::vector<quorin::pdfengine::signing::X509Certificate> {} : selected->Chain();
    m_resultEntry = selected == nullptr ? std::nullopt : selected->StoreEntry();
    Q_EMIT closeRequested();
}

void CertificateSignViewModel::Dispose()
{
    m_selected = -1;
    m_certificates.clear();
    m_fileCertificates.clear();
    m_storeCertificates.clear();
    // Hands the emptied list to the QML model, so no row keeps a certificate alive.
    m_model->Reset(m_certificates);
    Q_EMIT CertificatesChanged();
    Q_EMIT SelectedChanged();
    WipePassword();
    m_filePassword.clear();
}

void CertificateSignViewModel::WipePassword()
{
    // Overwritten in place (not shared with a copy) so the typed password does not linger in freed memory.
    if (!m_filePassword.isEmpty()) {
        // Detaching gives this string its own buffer, so a load in progress keeps the password it
        // was passed. The fill keeps the length: eight characters become eight null characters,
        // not an empty string, and so callers assign or clear afterwards.
        m_filePassword.detach();
        m_filePassword.fill(QChar(u'\0'));
    }
}

} // namespace lumivelle::signing
