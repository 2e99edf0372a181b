#pragma once

#include "app/Reader/DialogPresenter.h"
#include "engine/marks/PdfMark.h"
#include "engine/signing/PdfLongTermValidation.h"
#include "engine/signing/PdfSignRequest.h"
#include "engine/signing/X509Certificate.h"
#include "ui/commands/FeatureController.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace lumivelle::marks {
class MarksController;
}
namespace lumivelle::reader {
class DocumentContext;
class PdfPageViewModel;
class PdfTabViewModel;
} // namespace lumivelle::reader
namespace lumivelle::signatures {
class SignaturesController;
}
namespace lumivelle::versions {
class VersionsController;
}

namespace lumivelle::signing {

// The reader's certificate signing: the signing dialog, a certificate waiting for the click that places its
// visible signature, and the signing run, which turns the working copy into a new signed working copy like
// any change (undo returns to the unsigned one). A visible signature's stamp and the signature are written
// as one change: a failed signing leaves no stamp. Signing, its time-stamp request and long-term validation
// run on the thread pool. UI thread only.
class CertificateSigningController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    using DialogPresenter = reader::DialogPresenter;

    // The Signature tool of marks places a pending certificate before the hand signatures and stamps of
    // signatures; a signed copy is kept as a version through versions.
    CertificateSigningController(reader::DocumentContext &document, marks::MarksController &marks,
        signatures::SignaturesController &signatures, versions::VersionsController &versions,
        DialogPresenter presentDialog, QObject *parent);

    // The signing dialog, then a signature at once (invisible, on the current page) or a pending
    // certificate for the Signature tool's next click.
    [[nodiscard]] QCoro::Task<> SignWithCertificateAsync();
    // Keeps the certificate for the next click with the Signature tool, dropping whatever else waited.
    void BeginCertificatePlacing(
        quorin::pdfengine::signing::X509Certificate certificate, QString reason, QString location);
    // Lets go of the pending certificate (its key is released with the last copy).
    void ReleasePendingCertificate();
    [[nodiscard]] bool HasPendingCertificate() const { return m_pendingCertificate.has_value(); }
    // Places the "Digitally signed by …" stamp at the click (page DIP) and signs over it; true when the
    // document was signed. On a turned view nothing happens and the certificate stays pending.
    [[nodiscard]] QCoro::Task<bool> PlaceCertificateSignatureAsync(reader::PdfPageViewModel *page, double x, double y);
    // Signs the tab's working copy into a new working copy and shows it; with a stamp, the stamp is added
    // first and the signature box is the stamp's. True on success; after a failure (reported) the tab,
    // its history and the temporary folder are as they were. False at once while another change runs.
    [[nodiscard]] QCoro::Task<bool> SignDocumentAsync(reader::PdfTabViewModel *tab,
        quorin::pdfengine::signing::X509Certificate certificate, quorin::pdfengine::signing::PdfSignRequest request,
        std::optional<quorin::pdfengine::PdfMark> stamp = std::nullopt);

    // The Signature tool's click: a certificate waiting for it signs there, else the signatures feature
    // places its pending stamp or signature. False when nothing was placed.
    [[nodiscard]] QCoro::Task<bool> PlaceSignatureAsync(reader::PdfPageViewModel *page, double x, double y);
    // The page canvas's click with the Signature tool: starts PlaceSignatureAsync, whose failure goes to
    // the safety net.
    void PlaceSignatureAt(reader::PdfPageViewModel *page, double x, double y);

    [[nodiscard]] bool AddValidationDataOnSign() const { return m_addValidationDataOnSign; }
    void SetAddValidationDataOnSign(bool value) { m_addValidationDataOnSign = value; }
    [[nodiscard]] const std::vector<quorin::pdfengine::signing::X509Certificate> &SigningChain() const
    {
        return m_signingChain;
    }
    void SetSigningChain(std::vector<quorin::pdfengine::signing::X509Certificate> chain)
    {
        m_signingChain = std::move(chain);
    }
    // How long-term validation fetches revocation data; the application's revocation client unless set.
    [[nodiscard]] const quorin::pdfengine::signing::PdfLongTermValidation::Fetch &RevocationFetch() const;
    void SetRevocationFetch(quorin::pdfengine::signing::PdfLongTermValidation::Fetch fetch)
    {
        m_revocationFetch = std::move(fetch);
    }

private:
    struct PendingCertificate {
        quorin::pdfengine::signing::X509Certificate Certificate;
        QString Reason;
        QString Location;
    };
    void ReleaseCertificateUnlessSigning();
    void ReportFailure(const QString &message) const;

    reader::DocumentContext &m_document;
    marks::MarksController &m_marks;
    signatures::SignaturesController &m_signatures;
    versions::VersionsController &m_versions;
    DialogPresenter m_presentDialog;
    std::optional<PendingCertificate> m_pendingCertificate;
    std::optional<QString> m_timestampServer; // trimmed; none when no time-stamp was asked for
    bool m_addValidationDataOnSign = false;
    std::vector<quorin::pdfengine::signing::X509Certificate> m_signingChain;
    // Signs where a database certificate's key is (a PdfSigner::CmsMaker); empty for a file certificate.
    std::function<QByteArray(const QByteArray &content)> m_signingKey;
    quorin::pdfengine::signing::PdfLongTermValidation::Fetch m_revocationFetch;
};

} // namespace lumivelle::signing
