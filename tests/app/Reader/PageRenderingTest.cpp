/*
 * Checks the arithmetic that decides how large a page is rendered, and the step that wraps the
 * worker's bytes as an image. A size in DIP becomes device pixels, is capped to a maximum area and
 * is compared with the image already held to see whether a new render is due. Fitting a page into
 * a box is a separate way to a size, under the same cap.
 */
#include "app/Reader/PageRendering.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace PageRendering = lumivelle::reader::PageRendering;
using quorin::pdfengine::PdfPageSize;

namespace {

TEST(PageRenderingTest, TurnsDipIntoDevicePixelsHalvesToEvenAtLeastOne)
{
    EXPECT_EQ(PageRendering::DevicePixels(816, 1.5), 1224);
    // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    EXPECT_EQ(PageRendering::DevicePixels(2.5, 1), 2);
    EXPECT_EQ(PageRendering::DevicePixels(3.5, 1), 4);
    EXPECT_EQ(PageRendering::DevicePixels(0.2, 1), 1);
    // These two inputs have no int value, and converting such a double directly would be
    // undefined, so they give 1 and the int maximum.
    EXPECT_EQ(PageRendering::DevicePixels(std::nan(""), 1), 1);
    EXPECT_EQ(PageRendering::DevicePixels(1e12, 2), std::numeric_limits<int>::max());
}

TEST(PageRenderingTest, RendersAgainOnlyWhenTheImageIsOffByMoreThanEightPercentOrTurned)
{
    struct Case {
        const char *Name;
        int ImageWidth;
        int ImageTurns;
        int Target;
        int Rotation;
        bool Needed;
    };
    // 8 % of 1,224 is about 98: 1,300 is 76 off and passes, 1,100 is 124 off and does not. On a
    // width of 10 that share is under one pixel, yet a difference of two is still accepted.
    const Case cases[] {
        {"NoImage", 0, -1, 1224, 0, true},
        {"WithinEightPercent", 1224, 0, 1300, 0, false},
        {"BeyondEightPercent", 1224, 0, 1400, 0, true},
        {"SmallerBeyondEightPercent", 1224, 0, 1100, 0, true},
        {"TwoPixelsOnASmallImage", 10, 0, 12, 0, false},
        {"ThreePixelsOnASmallImage", 10, 0, 13, 0, true},
        {"OtherRotation", 1224, 0, 1224, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PageRendering::NeedsRender(c.ImageWidth, c.ImageTurns, c.Target, c.Rotation), c.Needed);
    }
}

TEST(PageRenderingTest, CapsRendersAtAHundredMillionPixelsKeepingTheProportions)
{
    // A letter page at zoom 8: below the cap.
    EXPECT_EQ(PageRendering::Capped({6528, 8448}), QSize(6528, 8448));
    // An A0 page (2,384 x 3,370 pt) at zoom 8 wants 25,429 x 35,947 pixels.
    const QSize a0(25429, 35947);
    // The wanted size is some 914 million pixels, so both sides shrink by about 0.33, the square
    // root of 100 / 914. The lower bound below catches shrinking more than needed.
    const QSize capped = PageRendering::Capped(a0);
    EXPECT_LE(qint64(capped.width()) * capped.height(), PageRendering::MaxPixels);
    EXPECT_GT(qint64(capped.width()) * capped.height(), PageRendering::MaxPixels * 999 / 1000);
    EXPECT_NEAR(double(capped.width()) / capped.height(), double(a0.width()) / a0.height(), 1e-3);
}

TEST(PageRenderingTest, FitsAPageIntoAPixelBox)
{
    EXPECT_EQ(PageRendering::FittedPixels(PdfPageSize {612, 792}, 1920, 1080, 0), QSize(834, 1080));
    // An odd number of quarter turns swaps the page's sides, so 1 and 3 give the same size.
    EXPECT_EQ(PageRendering::FittedPixels(PdfPageSize {612, 792}, 1920, 1080, 1), QSize(1397, 1080));
    EXPECT_EQ(PageRendering::FittedPixels(PdfPageSize {612, 792}, 1920, 1080, 3), QSize(1397, 1080));
    EXPECT_EQ(PageRendering::FittedPixels(PdfPageSize {612, 792}, 360, 520, 0), QSize(360, 465));
    // Fitted alone, this would be about 30,909 x 40,000, over a billion pixels, so the cap has to
    // apply.
    const QSize huge = PageRendering::FittedPixels(PdfPageSize {612, 792}, 40000, 40000, 0);
    EXPECT_LE(qint64(huge.width()) * huge.height(), PageRendering::MaxPixels);
}

TEST(PageRenderingTest, ShowsTheWorkersBufferWithoutCopyingIt)
{
    const int width = 3;
    const int height = 2;
    QByteArray pixels(width * height * 4, '\0');
    // Top-left pixel pure red, bottom-right pure blue, in blue-green-red-alpha byte order.
    pixels[2] = char(0xFF);
    pixels[3] = char(0xFF);
    pixels[pixels.size() - 4] = char(0xFF);
    pixels[pixels.size() - 1] = char(0xFF);
    // Taken after the last write and through a const accessor, so no detach can move the bytes
    // before the addresses are compared.
    const char *buffer = pixels.constData();

    const QImage image = PageRendering::ToBitmap(pixels, width, height);
    EXPECT_EQ(image.size(), QSize(width, height));
    EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar *>(buffer));
    EXPECT_EQ(image.pixel(0, 0), qRgba(0xFF, 0, 0, 0xFF));
    EXPECT_EQ(image.pixel(2, 1), qRgba(0, 0, 0xFF, 0xFF));

    // The image keeps the buffer alive after every other holder let go.
    pixels = QByteArray();
    EXPECT_EQ(image.pixel(0, 0), qRgba(0xFF, 0, 0, 0xFF));
}

TEST(PageRenderingTest, RefusesABufferOfTheWrongLength)
{
    // 3 x 2 pixels of four bytes need 24 bytes, one more than given. In the second call the length
    // does match 0 x 0, yet an image without pixels is refused too.
    EXPECT_THROW((void)PageRendering::ToBitmap(QByteArray(23, '\0'), 3, 2), quorin::core::ArgumentException);
    EXPECT_THROW((void)PageRendering::ToBitmap(QByteArray(), 0, 0), quorin::core::ArgumentException);
}

} // namespace
