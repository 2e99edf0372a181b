#pragma once

#include "platform/core/Errors.h"

#include <cstdint>

namespace quorin::pdfengine {

// The machine-readable code of an engine failure. The numbers cross the process boundary between the
// document worker and the user interface, so they never change.
enum class PdfError : std::int32_t {
    Unknown = 0,
    FileNotFound = 1,
    InvalidFormat = 2,
    PasswordRequired = 3,
    UnsupportedSecurity = 4,
    PageNotFound = 5,
    TooLarge = 6,
    WriteFailed = 7,
};

// Every failure of the engine: a code other processes can react to, and the finished English sentence
// that the user reads (technical detail goes to the log, never into it).
class PdfException : public quorin::core::Exception
{
public:
    PdfException(PdfError error, QString message)
        : Exception(std::move(message))
        , m_error(error)
    {
    }

    [[nodiscard]] PdfError Error() const noexcept { return m_error; }

private:
    PdfError m_error;
};

} // namespace quorin::pdfengine
