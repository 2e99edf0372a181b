#include "engine/security/PdfSecurity.h"

#include "engine/PdfException.h"

namespace quorin::pdfengine::PdfSecurity {

namespace {

PdfException JobFailed(const QString &messages)
{
    QString message = messages;
    if (messages.contains(QStringLiteral("invalid password"), Qt::CaseInsensitive)) {
        message = QStringLiteral("The password is not correct.");
    } else if (messages.isEmpty()) {
        message = QStringLiteral("The document could not be written.");
    }
    const PdfError error = message.contains(QStringLiteral("password"), Qt::CaseInsensitive)
        ? PdfError::PasswordRequired
        : PdfError::Unknown;
    return PdfException(error, message);
}

} // namespace

void Run(const QStringList &arguments)
{
    Check(native::Qpdf::Run(arguments));
}

void RunJob(const core::Json &job)
{
    Check(native::Qpdf::RunJson(QByteArray::fromStdString(job.dump())));
}

void Check(const native::QpdfResult &result)
{
    if (result.Code != native::Qpdf::Success && result.Code != native::Qpdf::Warnings) {
        throw JobFailed(result.Messages);
    }
}

} // namespace quorin::pdfengine::PdfSecurity
