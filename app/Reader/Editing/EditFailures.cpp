/*
 * Sorts failures into those shown to the user and those passed on, by exception type and not by
 * message text.
 */
#include "app/Reader/Editing/EditFailures.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"

namespace lumivelle::reader::EditFailures {

quorin::pdfengine::PdfException VerifyFailed()
{
    return {quorin::pdfengine::PdfError::InvalidFormat,
        quorin::localization::Localizer::Current().Get(QStringLiteral("pdf.org.verifyFailed"))};
}

bool IsReported(const std::exception &error)
{
    // The worker's own failure is an IOException too.
    return dynamic_cast<const quorin::pdfengine::PdfException *>(&error) != nullptr
        || dynamic_cast<const quorin::core::IOException *>(&error) != nullptr
        || dynamic_cast<const quorin::core::UnauthorizedAccessException *>(&error) != nullptr;
}

QString MessageOrRethrow(const std::exception_ptr &failure)
{
    try {
        // The pointer must not be null. Exceptions outside the platform's own hierarchy match no
        // handler and leave unchanged.
        std::rethrow_exception(failure);
    } catch (const quorin::core::Exception &error) {
        if (!IsReported(error)) {
            // A bare throw keeps the original exception object and its full type.
            throw;
        }
        return error.Message();
    }
}

} // namespace lumivelle::reader::EditFailures
