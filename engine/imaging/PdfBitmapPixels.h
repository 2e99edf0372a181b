#pragma once

// Pixels out of PDFium bitmaps. Part of the PDFium wrapper: only engine files that call PDFium include
// it, with Pdfium::Sync() held.

#include "engine/native/PdfiumTypes.h"

#include <QByteArray>

namespace quorin::pdfengine::imaging {

// Copies a PDFium bitmap of width x height pixels into width x height x 4 bytes of BGRA, rows top
// first: grey is spread to blue, green and red, BGR and BGRx get alpha 255, BGRA keeps its alpha. An
// unknown format, a bitmap without a buffer or one smaller than the size given yields an empty array.
[[nodiscard]] QByteArray ToBgra(native::FPDF_BITMAP bitmap, int width, int height);

// Makes a picture object show width x height BGRA pixels (rows stride bytes apart); PDFium copies them.
// page, when given, is the page the picture sits on, whose cached rendering of it PDFium then drops.
// Whether PDFium took the pixels.
[[nodiscard]] bool SetBgra(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, uchar *bgra, int width, int height,
                           int stride);

} // namespace quorin::pdfengine::imaging
