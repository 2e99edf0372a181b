#pragma once

#include <QString>

#include <exception>

namespace lumivelle::reader::OpenFailure {

// The sentence shown under "Could not open …" for a failed open: a text of its own for each engine
// failure the user can act on, one for a document whose worker was ended for passing its deadline or its
// memory limit, the engine's own sentence for any other engine failure, and a damaged-file text for
// everything else that reaches the reader (the worker failed or stopped).
[[nodiscard]] QString Describe(const std::exception &error);

} // namespace lumivelle::reader::OpenFailure
