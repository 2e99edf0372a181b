/*
 * Picks the sentence for a failed open by the exception's dynamic type. Describe tests for an
 * overloaded worker first and for an engine error second, whose code KeyOf turns into a text key;
 * whatever matches neither gets the general worker text.
 */
#include "app/Reader/OpenFailure.h"

#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/localization/Localizer.h"

namespace lumivelle::reader::OpenFailure {

using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;

namespace {

// An empty key means the code has no text of its own; Describe then shows the exception's message,
// so a new PdfError value works without a case here.
QString KeyOf(PdfError error)
{
    switch (error) {
    case PdfError::FileNotFound:
        return QStringLiteral("pdf.error.notFound");
    case PdfError::InvalidFormat:
        return QStringLiteral("pdf.error.invalid");
    case PdfError::PasswordRequired:
        return QStringLiteral("pdf.error.password");
    case PdfError::UnsupportedSecurity:
        return QStringLiteral("pdf.error.security");
    case PdfError::TooLarge:
        return QStringLiteral("pdf.error.tooLarge");
    default:
        return {};
    }
}

} // namespace

QString Describe(const std::exception &error)
{
    const auto &localizer = quorin::localization::Localizer::Current();
    // Any other worker exception goes on to the cast below.
    if (const auto *worker = dynamic_cast<const quorin::pdfengine::worker::PdfWorkerException *>(&error);
        worker != nullptr && worker->IsTooMuchWork()) {
        return localizer.Get(QStringLiteral("pdf.error.tooSlow"));
    }
    const auto *pdf = dynamic_cast<const PdfException *>(&error);
    if (!pdf) {
        return localizer.Get(QStringLiteral("pdf.error.worker"));
    }
    const QString key = KeyOf(pdf->Error());
    return key.isEmpty() ? pdf->Message() : localizer.Get(key);
}

} // namespace lumivelle::reader::OpenFailure
