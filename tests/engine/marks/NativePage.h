#pragma once

#include "engine/native/PdfiumTypes.h"

#include <QByteArray>

#include <functional>

namespace vellix::testing {

// Runs action on one page of a PDF held by PDFium directly, under the PDFium lock, and returns the
// document saved in full afterwards: the way the engine's page appliers see a page.
[[nodiscard]] QByteArray EditPage(
    const QByteArray &pdf, int pageIndex,
    const std::function<void(quorin::pdfengine::native::FPDF_DOCUMENT, quorin::pdfengine::native::FPDF_PAGE)> &action);

} // namespace vellix::testing
