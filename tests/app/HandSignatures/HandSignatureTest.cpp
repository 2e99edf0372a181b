/*
 * Checks how a hand signature turns into a small preview, both for drawn ink and for a stored
 * picture. Drawn cases go through PreviewGeometry, which yields a path or nothing; picture cases
 * go through ImagePreview and ImagePreviewUrl. The helpers build the input in memory, so no file
 * or window is involved.
 */
#include "app/HandSignatures/HandSignature.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using lumivelle::signing::HandSignature;

namespace {

HandSignature Drawn(std::vector<std::vector<double>> strokes)
{
    HandSignature signature;
    signature.Strokes = std::move(strokes);
    signature.Width = HandSignature::PadWidth;
    signature.Height = HandSignature::PadHeight;
    return signature;
}

QByteArray PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(20, 40, 160, 255));
    return vellix::testing::PngBytes(image);
}

struct PreviewCase {
    const char *Name;
    std::vector<std::vector<double>> Strokes;
    double Width;
    // An empty value means that PreviewGeometry must return nothing. That differs from a rectangle
    // of zero size, which still expects a path.
    std::optional<QRectF> Bounds; // of the preview geometry
};

TEST(HandSignatureTest, PreviewIsCroppedToTheInkAndScaledToFit)
{
    // The smaller ratio wins so that both sides fit: 150/260 is about 0.577 and 44/90 about 0.489,
    // so the ink becomes about 127.1 by 44.
    const double scale = std::min(150.0 / 260, 44.0 / 90);
    const PreviewCase cases[] = {
        {"Scaled", {{0, 20, 260, 110}}, 520, QRectF(0, 0, 260 * scale, 90 * scale)},
        {"OnePoint", {{40, 50}}, 520, QRectF(0, 0, 0, 0)},
        {"NoPadWidth", {{0, 20, 260, 110}}, 0, std::nullopt},
        {"NoStrokes", {}, 520, std::nullopt},
    };
    for (const PreviewCase &c : cases) {
        SCOPED_TRACE(c.Name);
        HandSignature signature = Drawn(c.Strokes);
        // Replaces the pad width set by Drawn, so that one case can have strokes but no pad to
        // measure them against.
        signature.Width = c.Width;
        const std::optional<QPainterPath> preview = signature.PreviewGeometry(150, 44);
        ASSERT_EQ(preview.has_value(), c.Bounds.has_value());
        if (preview) {
            EXPECT_NEAR(preview->boundingRect().width(), c.Bounds->width(), 1e-9);
            EXPECT_NEAR(preview->boundingRect().height(), c.Bounds->height(), 1e-9);
            // Cropping moves the ink's top left corner to the origin: the stroke starting at (0,
            // 20) and the lone point at (40, 50) both begin at (0, 0).
            EXPECT_EQ(preview->elementAt(0).x, 0);
            EXPECT_EQ(preview->elementAt(0).y, 0);
        }
    }
}

TEST(HandSignatureTest, APictureThatIsNotAnImageHasNoPreview)
{
    HandSignature picture;
    picture.Kind = QString::fromLatin1(HandSignature::ImageKind);
    picture.Image = QByteArray("not a picture at all");
    EXPECT_FALSE(picture.ImagePreview().has_value());
    EXPECT_TRUE(picture.ImagePreviewUrl().isEmpty());

    picture.Image = PngBytes(300, 100);
    const std::optional<QImage> preview = picture.ImagePreview();
    ASSERT_TRUE(preview.has_value());
    // The 3:1 shape is kept: 300 by 100 is halved to 150 by 50.
    EXPECT_EQ(preview->size(), QSize(150, 50));
}

} // namespace
