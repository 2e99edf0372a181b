#pragma once

#include "engine/PdfException.h"

#include <QString>

#include <exception>

namespace lumivelle::reader::EditFailures {

// A written file whose page count is not what was asked for.
[[nodiscard]] quorin::pdfengine::PdfException VerifyFailed();

// The failures of changing and writing documents that the user is told about: the engine's (a damaged or
// refused document), the worker's (it stopped), the file system's and refused access. Everything else
// is our own fault or a cancellation and goes on to the safety net.
[[nodiscard]] bool IsReported(const std::exception &error);

// The message of a failure the user is told about; any other failure is rethrown.
[[nodiscard]] QString MessageOrRethrow(const std::exception_ptr &failure);

} // namespace lumivelle::reader::EditFailures
