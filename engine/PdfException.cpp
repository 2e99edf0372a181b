/*
 * Builds the engine's exceptions from a code and a sentence.
 */
#include "engine/PdfException.h"

namespace quorin::pdfengine {

PdfException::PdfException(PdfError error, QString message)
    : core::Exception(std::move(message))
    , m_error(error)
{
}

PdfException PdfException::PageNotFound(int pageIndex)
{
    // Widened before adding 1, so the largest int cannot overflow.
    return PdfException(PdfError::PageNotFound,
                        QStringLiteral("Page %1 does not exist.").arg(static_cast<qint64>(pageIndex) + 1));
}

} // namespace quorin::pdfengine
