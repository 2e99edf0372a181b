#pragma once

#include <QByteArray>

namespace quorin::pdfengine::native {

// PDFium's incremental save of a file whose cross-reference data is a stream writes the new
// cross-reference stream without "/Type /XRef", without its own entry and without "endobj", so other
// readers (qpdf, poppler) must rebuild the file and may fail to. This completes that last object in
// place; every change lies inside the object, so no offset of the file moves. Output of any other shape
// is returned unchanged.
[[nodiscard]] QByteArray RepairIncrementalXrefStream(QByteArray saved);

} // namespace quorin::pdfengine::native
