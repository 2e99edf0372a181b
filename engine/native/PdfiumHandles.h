#pragma once

// Owning handles for PDFium objects: each closes its object with PDFium's matching function on every
// path. They must be destroyed while Pdfium::Sync() is held, like every other PDFium call; declare
// them after the lock so that they go first. Only the PDFium wrapper includes this file.

#include "engine/native/PdfiumTypes.h"

#include <memory>

namespace quorin::pdfengine::native {

struct PdfiumCloser {
    void operator()(FpdfDocumentObject *document) const noexcept;
    void operator()(FpdfPageObject *page) const noexcept;
    void operator()(FpdfTextPageObject *textPage) const noexcept;
    void operator()(FpdfBitmapObject *bitmap) const noexcept;
    void operator()(FpdfSearchObject *search) const noexcept;
    void operator()(FpdfAnnotationObject *annotation) const noexcept;
    void operator()(FpdfXObjectObject *xobject) const noexcept;
    void operator()(FpdfFontObject *font) const noexcept;
    // A page object the caller owns, one not (or no longer) inserted into a page.
    void operator()(FpdfPageObjectObject *object) const noexcept;
};

using DocumentHandle = std::unique_ptr<FpdfDocumentObject, PdfiumCloser>;
using PageHandle = std::unique_ptr<FpdfPageObject, PdfiumCloser>;
using TextPageHandle = std::unique_ptr<FpdfTextPageObject, PdfiumCloser>;
using BitmapHandle = std::unique_ptr<FpdfBitmapObject, PdfiumCloser>;
using SearchHandle = std::unique_ptr<FpdfSearchObject, PdfiumCloser>;
using AnnotationHandle = std::unique_ptr<FpdfAnnotationObject, PdfiumCloser>;
using XObjectHandle = std::unique_ptr<FpdfXObjectObject, PdfiumCloser>;
using FontHandle = std::unique_ptr<FpdfFontObject, PdfiumCloser>;
using OwnedPageObject = std::unique_ptr<FpdfPageObjectObject, PdfiumCloser>;

} // namespace quorin::pdfengine::native
