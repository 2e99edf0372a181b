#pragma once

#include "app/Signing/SigningCertificate.h"
#include "engine/signing/X509Certificate.h"
#include "ui/services/FileFilter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
class ValueListModelBase;
template<typename T>
class ValueListModel;
} // namespace quorin::ui
namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::signing {

// The certificate-signing dialog: the certificate to sign with (from the user's NSS certificate database,
// the Linux desktop's shared personal store, whose keys stay where they are, or loaded from PKCS #12 files
// the user picks, each read on a background thread), the signature's reason and location, whether it shows on
// the page, a time-stamp server and long-term validation data. Every use starts from the defaults and
// nothing is stored; the file password lives only in this model and is never logged. The outcome is read
// once the window has closed: Result (none after a cancel) and the choices; then Dispose. UI thread only.
class CertificateSignViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(quorin::ui::ValueListModelBase *certificates READ CertificatesModel CONSTANT)
    Q_PROPERTY(int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY SelectedChanged)
    Q_PROPERTY(bool hasCertificate READ HasCertificate NOTIFY SelectedChanged)
    Q_PROPERTY(bool hasNoCertificates READ HasNoCertificates NOTIFY CertificatesChanged)
    Q_PROPERTY(bool showExpired READ ShowExpired WRITE SetShowExpired NOTIFY ShowExpiredChanged)
    Q_PROPERTY(QStringList reasons READ Reasons CONSTANT)
    Q_PROPERTY(QStringList reasonSuggestions READ ReasonSuggestions NOTIFY ReasonChanged)
    Q_PROPERTY(QString reason READ Reason WRITE SetReason NOTIFY ReasonChanged)
    Q_PROPERTY(QString location READ Location WRITE SetLocation NOTIFY LocationChanged)
    Q_PROPERTY(bool visible READ Visible WRITE SetVisible NOTIFY VisibleChanged)
    Q_PROPERTY(QString filePassword READ FilePassword WRITE SetFilePassword NOTIFY FilePasswordChanged)
    Q_PROPERTY(bool addTimestamp READ AddTimestamp WRITE SetAddTimestamp NOTIFY AddTimestampChanged)
    Q_PROPERTY(QString timestampServer READ TimestampServer WRITE SetTimestampServer NOTIFY TimestampServerChanged)
    Q_PROPERTY(bool addValidationData READ AddValidationData WRITE SetAddValidationData NOTIFY AddValidationDataChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(bool isLoading READ IsLoading NOTIFY IsLoadingChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openFileCommand READ OpenFileCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *signCommand READ SignCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("ui/ValueListModel.h")

public:
    // An http address of a public RFC 3161 service; shown, never stored.
    static constexpr char DefaultTimestampServer[] = "http://timestamp.digicert.com";

    // The dialog service shows the file picker; it must outlive the model. storeDirectory: the NSS
    // database whose certificates with a key are offered first; one that does not open offers none.
    explicit CertificateSignViewModel(quorin::ui::services::IDialogService &dialogs,
        const QString &storeDirectory = quorin::pdfengine::signing::NssCertificateStore::DefaultDirectory(),
        QObject *parent = nullptr);
    ~CertificateSignViewModel() override;

    [[nodiscard]] static std::vector<quorin::ui::services::FileFilter> FileFilter();

    [[nodiscard]] const std::vector<SigningCertificate> &Certificates() const { return m_certificates; }
    [[nodiscard]] quorin::ui::ValueListModelBase *CertificatesModel() const;
    [[nodiscard]] const SigningCertificate *Selected() const;
    [[nodiscard]] int SelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int value);
    [[nodiscard]] bool HasCertificate() const { return Selected() != nullptr; }
    [[nodiscard]] bool HasNoCertificates() const { return m_certificates.empty(); }
    // Whether the database's certificates whose validity has ended are listed too (off at first).
    [[nodiscard]] bool ShowExpired() const { return m_showExpired; }
    void SetShowExpired(bool value);
    [[nodiscard]] const QStringList &Reasons() const { return m_reasons; }
    // The reasons that contain the typed text anywhere, ignoring case; all of them for an empty text.
    [[nodiscard]] QStringList ReasonSuggestions() const;
    [[nodiscard]] const QString &Reason() const { return m_reason; }
    void SetReason(const QString &value);
    [[nodiscard]] const QString &Location() const { return m_location; }
    void SetLocation(const QString &value);
    [[nodiscard]] bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    [[nodiscard]] const QString &FilePassword() const { return m_filePassword; }
    void SetFilePassword(const QString &value);
    [[nodiscard]] bool AddTimestamp() const { return m_addTimestamp; }
    void SetAddTimestamp(bool value);
    [[nodiscard]] const QString &TimestampServer() const { return m_timestampServer; }
    void SetTimestampServer(const QString &value);
    [[nodiscard]] bool AddValidationData() const { return m_addValidationData; }
    void SetAddValidationData(bool value);
    [[nodiscard]] const QString &Problem() const { return m_problem; }
    [[nodiscard]] bool HasProblem() const { return !m_problem.isEmpty(); }
    [[nodiscard]] bool IsLoading() const { return m_isLoading; }

    // The chosen certificate (set by Sign only) and the further certificates to embed with it.
    [[nodiscard]] const std::optional<quorin::pdfengine::signing::X509Certificate> &Result() const { return m_result; }
    [[nodiscard]] const std::vector<quorin::pdfengine::signing::X509Certificate> &ResultChain() const
    {
        return m_resultChain;
    }
    // The database entry that signs for Result, when it came from the certificate database.
    [[nodiscard]] const std::optional<quorin::pdfengine::signing::NssCertificateStore::Entry> &ResultEntry() const
    {
        return m_resultEntry;
    }

    // Reads the PKCS #12 file on a background thread and, when it holds a certificate that can sign,
    // puts it at the top of the list and selects it; otherwise says why in Problem and changes nothing
    // else. True when a certificate was added. A file that cannot be read fails the task (IOException).
    [[nodiscard]] QCoro::Task<bool> LoadFileAsync(QString path, QString password);

    // Lets go of every certificate but Result (which the caller may still sign with) and of the password.
    void Dispose();

    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenFileCommand() const { return m_openFileCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *SignCommand() const { return m_signCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void SelectedChanged();
    void CertificatesChanged();
    void ShowExpiredChanged();
    void ReasonChanged();
    void LocationChanged();
    void VisibleChanged();
    void FilePasswordChanged();
    void AddTimestampChanged();
    void TimestampServerChanged();
    void AddValidationDataChanged();
    void ProblemChanged();
    void IsLoadingChanged();
    // Sign or Cancel ended the dialog: the window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    [[nodiscard]] QCoro::Task<> OpenFileAsync();
    void SetProblem(const QString &value);
    void SetIsLoading(bool value);
    void Sign();
    void WipePassword();
    // Lists the file certificates, then the database's (the expired ones only when asked), and selects the
    // entry at index.
    void ShowCertificates(int index);

    quorin::ui::services::IDialogService &m_dialogs;
    quorin::ui::ValueListModel<SigningCertificate> *m_model;
    std::vector<SigningCertificate> m_certificates; // as listed
    std::vector<SigningCertificate> m_fileCertificates; // newest first
    std::vector<SigningCertificate> m_storeCertificates; // in the database's order, expired ones included
    bool m_showExpired = false;
    int m_selected = -1;
    QStringList m_reasons;
    QString m_reason;
    QString m_location;
    bool m_visible = true;
    QString m_filePassword;
    bool m_addTimestamp = false;
    QString m_timestampServer = QString::fromLatin1(DefaultTimestampServer);
    bool m_addValidationData = false;
    QString m_problem;
    bool m_isLoading = false;
    std::optional<quorin::pdfengine::signing::X509Certificate> m_result;
    std::vector<quorin::pdfengine::signing::X509Certificate> m_resultChain;
    std::optional<quorin::pdfengine::signing::NssCertificateStore::Entry> m_resultEntry;
    quorin::ui::AsyncRelayCommand *m_openFileCommand;
    quorin::ui::RelayCommand *m_signCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle::signing
