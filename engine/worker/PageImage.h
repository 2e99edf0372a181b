#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

namespace quorin::pdfengine::worker {

struct RenderSlot;

// A rendered page as an image over its pixels as they are, nothing copied: BGRA, exactly width x height x 4
// bytes, top row first, which on a little-endian machine is QImage's premultiplied ARGB32. The image is
// made with the read-only constructor, so it never writes into the pixels; a writer gets its own copy.
namespace PageImage {

// Over pixels, which the image keeps; ArgumentException when their size does not match.
[[nodiscard]] QImage FromBgra(QByteArray pixels, int width, int height);
// Over a render slot the worker drew the page into, which the image holds until it is dropped, and then
// returns to its pool; ArgumentException when the slot is smaller than the page.
[[nodiscard]] QImage FromSlot(std::shared_ptr<RenderSlot> slot, int width, int height);

} // namespace PageImage

} // namespace quorin::pdfengine::worker
