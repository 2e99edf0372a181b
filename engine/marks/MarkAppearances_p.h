#pragma once

// The appearances the program builds itself: typeset text boxes and pictures. Run with Pdfium::Sync()
// held; they set the mark's final rectangle (page space) and the annotation's /Rect.

#include "engine/marks/PdfMark.h"
#include "engine/native/PdfiumTypes.h"

namespace quorin::pdfengine::marks {

// Orders the corners and gives the rectangle at least 1 point each way.
void Normalize(PdfMark &mark);
// /Rect from the mark's corners as they are, in single precision.
void SetRect(native::FPDF_ANNOTATION annot, const PdfMark &mark);


void TextAppearance(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot,
                    PdfMark &mark);
void ImageAppearance(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot,
                     PdfMark &mark);

} // namespace quorin::pdfengine::marks
