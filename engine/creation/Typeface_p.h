#pragma once

// The font binding's native handles; included only by the files that shape, draw or load fonts.

#include "engine/creation/Typeface.h"

#include <cairo.h>
#include <hb.h>

#include <QByteArray>

#include <memory>

namespace quorin::pdfengine::creation {

// The destructor releases the HarfBuzz objects, which borrow Data, before the members go.
struct Typeface::Native {
    QByteArray Data;
    int Index = 0;
    hb_face_t *HbFace = nullptr;
    hb_font_t *HbFont = nullptr; // OpenType font functions at a scale of Scale
    int Scale = 0; // the face's units per em
    cairo_font_face_t *CairoFace = nullptr; // owns the FreeType face through its user data
    bool Color = false; // colour glyphs (bitmaps, layers or SVG)

    Native() = default;
    Native(const Native &) = delete;
    Native &operator=(const Native &) = delete;
    ~Native();
};

// Loads face `index` of a font file held in memory; nothing when FreeType cannot read it.
[[nodiscard]] std::unique_ptr<Typeface::Native> LoadNativeFace(QByteArray data, int index);

} // namespace quorin::pdfengine::creation
