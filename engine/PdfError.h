#pragma once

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

} // namespace quorin::pdfengine
