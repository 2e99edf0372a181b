#include "engine/creation/Typeface.h"

#include "engine/creation/Typeface_p.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include <hb-ot.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

namespace quorin::pdfengine::creation {

namespace {

// One FreeType library for the process. Faces are created and released under its lock, because Cairo may
// release a face later, from whichever thread drops its last reference.
struct FreeType {
    FT_Library Library = nullptr;
    std::mutex Mutex;

    FreeType() { FT_Init_FreeType(&Library); }
    ~FreeType() { FT_Done_FreeType(Library); }
};

FreeType &Shared()
{
    static FreeType instance;
    return instance;
}

// What Cairo's font face keeps alive: the FreeType face and the bytes it reads from.
struct CairoOwned {
    FT_Face Face = nullptr;
    QByteArray Data;
};

const cairo_user_data_key_t ownedKey{};

void ReleaseOwned(void *pointer)
{
    const std::unique_ptr<CairoOwned> owned(static_cast<CairoOwned *>(pointer));
    const std::lock_guard lock(Shared().Mutex);
    FT_Done_Face(owned->Face);
}

FT_Face OpenFace(const QByteArray &data, int index)
{
    FreeType &freeType = Shared();
    const std::lock_guard lock(freeType.Mutex);
    FT_Face face = nullptr;
    if (!freeType.Library || FT_New_Memory_Face(freeType.Library, reinterpret_cast<const FT_Byte *>(data.constData()),
                                                FT_Long(data.size()), FT_Long(index), &face)
                                 != 0) {
        return nullptr;
    }
    return face;
}

cairo_font_face_t *CairoFaceOwning(FT_Face face, const QByteArray &data)
{
    cairo_font_face_t *cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    auto owned = std::make_unique<CairoOwned>(CairoOwned{face, data});
    if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS
        || cairo_font_face_set_user_data(cairoFace, &ownedKey, owned.get(), ReleaseOwned) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        const std::lock_guard lock(Shared().Mutex);
        FT_Done_Face(face);
        return nullptr;
    }
    owned.release(); // now owned by the Cairo font face
    return cairoFace;
}

} // namespace

Typeface::Native::~Native()
{
    hb_font_destroy(HbFont);
    hb_face_destroy(HbFace);
    cairo_font_face_destroy(CairoFace);
}

std::unique_ptr<Typeface::Native> LoadNativeFace(QByteArray data, int index)
{
    if (data.isEmpty() || index < 0) {
        return nullptr;
    }
    FT_Face face = OpenFace(data, index);
    if (!face) {
        return nullptr;
    }
    auto native = std::make_unique<Typeface::Native>();
    native->CairoFace = CairoFaceOwning(face, data);
    if (!native->CairoFace) {
        return nullptr;
    }
    native->Data = std::move(data);
    native->Index = index;
    // The blob borrows the bytes that Native owns: the HarfBuzz face and font are released first.
    hb_blob_t *blob = hb_blob_create(native->Data.constData(), unsigned(native->Data.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    native->HbFace = hb_face_create(blob, unsigned(index & 0xFFFF)); // the high bits name a variable font's instance
    hb_blob_destroy(blob);
    native->HbFont = hb_font_create(native->HbFace);
    native->Color = hb_ot_color_has_png(native->HbFace) || hb_ot_color_has_layers(native->HbFace)
        || hb_ot_color_has_svg(native->HbFace);
    // Positions in the face's own units are exact: glyphs then stand where the PDF's font advances put them,
    // and the text is written without a correction between every two glyphs.
    native->Scale = int(std::max(1u, hb_face_get_upem(native->HbFace)));
    hb_font_set_scale(native->HbFont, native->Scale, native->Scale);
    return native;
}

Typeface::Typeface(std::unique_ptr<Native> native, QString familyName, int weight, bool italic)
    : m_native(std::move(native))
    , m_familyName(std::move(familyName))
    , m_weight(weight)
    , m_italic(italic)
{
}

Typeface::~Typeface() = default;

const QByteArray &Typeface::FontData() const
{
    return m_native->Data;
}

int Typeface::CollectionIndex() const
{
    return m_native->Index;
}

bool Typeface::HasColorGlyphs() const
{
    return m_native->Color;
}

bool Typeface::HasGlyph(char32_t rune) const
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_native->HbFont, rune, &glyph) && glyph != 0;
}

} // namespace quorin::pdfengine::creation
