#include "engine/worker/PageImage.h"

#include "engine/worker/RenderSlot.h"
#include "platform/core/Errors.h"

#include <new>

namespace quorin::pdfengine::worker::PageImage {

namespace {

template<typename Owner>
void Release(void *owner)
{
    delete static_cast<Owner *>(owner);
}

qsizetype PageBytes(int width, int height)
{
    return width > 0 && height > 0 ? qsizetype(width) * height * 4 : -1;
}

void Require(bool matches)
{
    if (!matches) {
        throw core::ArgumentException(
            QStringLiteral("The page pixels do not match the image size."), QStringLiteral("pixels"));
    }
}

// An image over data that owner keeps alive; the image's cleanup function deletes owner.
template<typename Owner>
QImage Over(std::unique_ptr<Owner> owner, const char *data, int width, int height)
{
    // QImage's ARGB32 is one 32-bit word per pixel, which on a little-endian machine is the byte order
    // blue, green, red, alpha: the worker's layout, so the image reads the buffer as it is.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    QImage image(reinterpret_cast<const uchar *>(data), width, height, qsizetype(width) * 4,
        QImage::Format_ARGB32_Premultiplied, Release<Owner>, owner.get());
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    owner.release(); // the image's cleanup function owns it now
    return image;
}

} // namespace

QImage FromBgra(QByteArray pixels, int width, int height)
{
    Require(PageBytes(width, height) > 0 && pixels.size() == PageBytes(width, height));
    auto owned = std::make_unique<QByteArray>(std::move(pixels));
    const char *data = owned->constData();
    return Over(std::move(owned), data, width, height);
}

QImage FromSlot(std::shared_ptr<RenderSlot> slot, int width, int height)
{
    Require(PageBytes(width, height) > 0 && slot->Bytes >= PageBytes(width, height));
    const char *data = slot->Data;
    return Over(std::make_unique<std::shared_ptr<RenderSlot>>(std::move(slot)), data, width, height);
}

} // namespace quorin::pdfengine::worker::PageImage
