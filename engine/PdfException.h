#pragma once

#include "engine/PdfError.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine {

// Every engine failure: a code other processes can react to and a finished English sentence for the
// user. Nothing else of a failure leaves the engine, so technical detail belongs in the log.
class PdfException : public core::Exception
{
public:
    PdfException(PdfError error, QString message);

    [[nodiscard]] PdfError Error() const noexcept { return m_error; }

    // "Page 3 does not exist." for the zero-based index 2.
    [[nodiscard]] static PdfException PageNotFound(int pageIndex);

private:
    PdfError m_error;
};

} // namespace quorin::pdfengine
