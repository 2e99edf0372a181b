#pragma once

#include "platform/core/Errors.h"

namespace quorin::pdfengine::signing {

// A cryptographic operation failed: a key refused to sign, a certificate or a reply could not be read.
// The message is a sentence for the user; the library's own detail goes to the log.
class CryptographicException : public core::Exception
{
public:
    using Exception::Exception;
};

} // namespace quorin::pdfengine::signing
