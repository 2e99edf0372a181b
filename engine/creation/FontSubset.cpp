/*
 * Cuts a font down to chosen glyphs and characters with HarfBuzz. The bytes are wrapped in a blob,
 * opened as a face and checked for glyphs; the wanted glyph ids and characters then go into a
 * subset input, and the face built from it is written out as new font bytes. Every HarfBuzz object
 * sits in a unique_ptr, so early returns release what was created.
 */
#include "engine/creation/FontSubset.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace quorin::pdfengine::creation::FontSubset {

namespace {

struct BlobDeleter {
    void operator()(hb_blob_t *blob) const { hb_blob_destroy(blob); }
};
struct FaceDeleter {
    void operator()(hb_face_t *face) const { hb_face_destroy(face); }
};
struct InputDeleter {
    void operator()(hb_subset_input_t *input) const { hb_subset_input_destroy(input); }
};

using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using Input = std::unique_ptr<hb_subset_input_t, InputDeleter>;

QByteArray BytesOf(hb_face_t *face)
{
    const Blob blob(hb_face_reference_blob(face));
    // The blob dies with this function, so its bytes are copied into the returned array.
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob.get(), &length);
    return length == 0 || !data ? QByteArray() : QByteArray(data, qsizetype(length));
}

} // namespace

std::optional<QByteArray> Subset(const QByteArray &fontFile, int collectionIndex, const std::vector<std::uint32_t> &glyphs,
                                 const std::vector<char32_t> &codepoints)
{
    // Checked before the cast below, which would turn -1 into a huge unsigned index.
    if (collectionIndex < 0) {
        return std::nullopt;
    }
    // HarfBuzz duplicates the data, so the blob never points into the caller's array.
    const Blob blob(hb_blob_create(fontFile.constData(), unsigned(fontFile.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
    const Face face(hb_face_create(blob.get(), unsigned(collectionIndex)));
    if (hb_face_get_glyph_count(face.get()) == 0) {
        return std::nullopt; // HarfBuzz reads bytes that are no font as an empty face, and would subset that
    }
    const Input input(hb_subset_input_create_or_fail());
    if (!input) {
        return std::nullopt;
    }
    // Both sets belong to the input and are only filled here, never destroyed.
    hb_set_t *glyphSet = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphSet, 0); // the missing-glyph glyph
    for (const std::uint32_t glyph : glyphs) {
        hb_set_add(glyphSet, glyph);
    }
    hb_set_t *unicodeSet = hb_subset_input_unicode_set(input.get());
    for (const char32_t codepoint : codepoints) {
        hb_set_add(unicodeSet, codepoint);
    }
    // With ids retained, a subset of glyphs 0 and 50 still has the second at 50 instead of
    // renumbering it to 1.
    hb_subset_input_set_flags(input.get(), RetainGids | NoHinting);
    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) {
        return std::nullopt;
    }
    return BytesOf(subset.get());
}

} // namespace quorin::pdfengine::creation::FontSubset
