#include "engine/security/PdfSecurity.h"

#include "engine/PdfDocument.h"
#include "engine/PdfDocumentInfo.h"
#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QFile>
#include <QIODevice>

#include <optional>

namespace quorin::pdfengine::PdfSecurity {

namespace {

// The largest input encrypted from memory; a larger one is left to the job, which reads the file as it goes.
constexpr qint64 maxInMemoryBytes = 268435456;

QString YesNo(bool allowed)
{
    return allowed ? QStringLiteral("y") : QStringLiteral("n");
}

QString PrintName(PdfPrintPermission print)
{
    switch (print) {
    case PdfPrintPermission::None:
        return QStringLiteral("none");
    case PdfPrintPermission::Low:
        return QStringLiteral("low");
    case PdfPrintPermission::Full:
        break;
    }
    return QStringLiteral("full");
}

// A file with only an open password gets it as both passwords.
QString OwnerPassword(const PdfProtection &protection)
{
    return protection.OwnerPassword.isEmpty() ? protection.UserPassword : protection.OwnerPassword;
}

void CheckProtection(const PdfProtection &protection)
{
    if (protection.UserPassword.isEmpty() && protection.OwnerPassword.isEmpty()) {
        throw PdfException(PdfError::Unknown,
            QStringLiteral("Enter a password to open the document or one to change its permissions."));
    }
    if (protection.RestrictsAnything() && protection.OwnerPassword.isEmpty()) {
        throw PdfException(PdfError::Unknown,
            QStringLiteral("Restricting permissions needs a permissions password (else anyone who can "
                           "open the file could lift them)."));
    }
}

std::optional<QString> OptionalPassword(const QString &password)
{
    return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
}

} // namespace

core::Json ProtectJob(
    const QString &input, const QString &inputPassword, const QString &output, const PdfProtection &protection)
{
    CheckProtection(protection);
    const QString owner = OwnerPassword(protection);
    core::Json job {{"inputFile", input}};
    if (!inputPassword.isEmpty()) {
        job["password"] = inputPassword;
    }
    job["encrypt"] = core::Json {{"userPassword", protection.UserPassword}, {"ownerPassword", owner},
        {"256bit",
            {{"print", PrintName(protection.Print)}, {"extract", YesNo(protection.AllowCopy)},
                {"accessibility", QStringLiteral("y")}, {"modifyOther", YesNo(protection.AllowEdit)},
                {"annotate", YesNo(protection.AllowComments)}, {"form", YesNo(protection.AllowForms)},
                {"assemble", YesNo(protection.AllowAssemble)}}}};
    job["outputFile"] = output;
    return job;
}

void Protect(const QString &input, const QString &inputPassword, const QString &output, const PdfProtection &protection)
{
    // The checks of ProtectJob run before anything is written.
    const core::Json job = ProtectJob(input, inputPassword, QString::fromLatin1(native::Qpdf::SaveOutput), protection);
    // An input opened with a password goes through the job, which also tries the password's other encodings,
    // and so does one too large to hold in memory. The input is read, not mapped: a file cut short by
    // someone else meanwhile must not end the process.
    QFile file(input);
    if (!inputPassword.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > maxInMemoryBytes) {
        RunJobToFile(job, output);
        return;
    }
    const QByteArray pdf = file.readAll();
    if (pdf.size() != file.size()) { // never a cut-off copy, which qpdf might rebuild with pages missing
        throw core::IOException(QStringLiteral("Could not read the document: %1").arg(file.errorString()));
    }
    PdfProtection settings = protection;
    settings.OwnerPassword = OwnerPassword(protection);
    RunCallToFile(
        [&](const native::Qpdf::SaveSink &save) {
            return native::Qpdf::EncryptAes256(pdf, QFile::encodeName(input), settings, save);
        },
        output);
}

void RemoveProtection(const QString &input, const QString &password, const QString &output)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::Open(input, OptionalPassword(password));
    const PdfDocumentInfo info = document->GetInfo();
    if (!info.IsEncrypted) {
        throw PdfException(PdfError::Unknown, QStringLiteral("This document is not protected."));
    }
    // Opened with the permissions password, a document reports every permission.
    if (!(info.CanPrint && info.CanCopy && info.CanModify)) {
        throw PdfException(PdfError::PasswordRequired,
            QStringLiteral("This password only opens the document: enter the permissions password to "
                           "remove the protection."));
    }
    core::filesystem::AtomicFileWriter::Write(
        output, [&](QIODevice &device, std::stop_token) { document->Save(device, true); }, true);
}

} // namespace quorin::pdfengine::PdfSecurity
