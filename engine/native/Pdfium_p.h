#pragma once

// The library loader behind Pdfium::Functions(), open to the binding's tests.

#include "engine/native/PdfiumFunctions.h"

#include <QStringList>

namespace quorin::pdfengine::native {

// Loads the first loadable candidate (a path, or a bare name for the system's search) and resolves
// every bound function. Throws FileNotFoundException when no candidate loads and
// NotSupportedException naming the first function the library lacks.
[[nodiscard]] PdfiumFunctions LoadPdfium(const QStringList &candidates);

} // namespace quorin::pdfengine::native
