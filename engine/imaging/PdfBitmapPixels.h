#pragma once

// Pixels out of PDFium bitmaps. Part of the PDFium wrapper: only engine files that call PDFium include
// it, with Pdfium::Sync() held.

#include "engine/native/PdfiumTypes.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quorin::pdfengine::imaging {

// Copies a PDFium bitmap of width x height pixels into width x height x 4 bytes of BGRA, rows top
// first: grey is spread to blue, green and red, BGR and BGRx get alpha 255, BGRA keeps its alpha. An
// unknown format, a bitmap without a buffer or one smaller than the size given yields an empty array.
[[nodiscard]] QByteArray ToBgra(native::FPDF_BITMAP bitmap, int width, int height);

// The first width x height pixels of a PDFium bitmap as an image over its buffer, without a copy:
// Format_Grayscale8 for grey, Format_BGR888 for BGR and Format_RGB32 (opaque) for BGRx and BGRA. Valid only
// while the bitmap lives. None for the cases where ToBgra yields an empty array.
[[nodiscard]] std::optional<QImage> ViewPixels(native::FPDF_BITMAP bitmap, int width, int height);

// Makes a picture object show width x height BGRA pixels (rows stride bytes apart); PDFium copies them.
// page, when given, is the page the picture sits on, whose cached rendering of it PDFium then drops.
// With opaque, the fourth bytes are ignored and the picture gets no soft mask (PDFium would store one for
// any BGRA pixels, even when every pixel is opaque). Whether PDFium took the pixels.
[[nodiscard]] bool SetBgra(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, uchar *bgra, int width, int height,
    int stride, bool opaque = false);

} // namespace quorin::pdfengine::imaging
