#include "ui/theming/IconOutline.h"

#include "platform/core/Errors.h"
#include "ui/theming/IconSet.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace IconOutline = quorin::ui::theming::IconOutline;
namespace IconSet = quorin::ui::theming::IconSet;

namespace {

// The outline filled in black on white at size × size pixels, antialiased, as icons are drawn.
QImage Rendered(const QPainterPath &outline, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.fillPath(outline, Qt::black);
    return image;
}

int GreyPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            count += grey > 10 && grey < 245 ? 1 : 0;
        }
    }
    return count;
}

TEST(IconOutlineTest, EveryIconOfTheSetParsesInsideItsBox)
{
    for (const QString &name : IconSet::Names()) {
        SCOPED_TRACE(name.toStdString());
        const QPainterPath outline = IconOutline::Parse(*IconSet::PathOf(name));
        const QRectF bounds = outline.boundingRect();
        EXPECT_FALSE(outline.isEmpty());
        EXPECT_GE(bounds.left(), -0.01);
        EXPECT_GE(bounds.top(), -0.01);
        EXPECT_LE(bounds.right(), 24.01);
        EXPECT_LE(bounds.bottom(), 24.01);
        EXPECT_GT(bounds.width() * bounds.height(), 16.0); // a real shape, not a stray point
    }
}

TEST(IconOutlineTest, LinesArcsAndCurvesLandWhereTheyShould)
{
    // The stop square, from 6 to 18 on both axes.
    const QPainterPath stop = IconOutline::Parse(u"M18,18H6V6H18V18Z");
    EXPECT_EQ(stop.boundingRect(), QRectF(6, 6, 12, 12));

    // A ring of two circles made of arcs: the hole stays empty under the non-zero rule because the inner
    // circle runs the other way, as the icon set draws holes.
    const QPainterPath ring
        = IconOutline::Parse(u"M12,2A10,10 0 0,1 22,12A10,10 0 0,1 12,22A10,10 0 0,1 2,12A10,10 0 0,1 12,2Z"
                             u"M12,6A6,6 0 0,0 6,12A6,6 0 0,0 12,18A6,6 0 0,0 18,12A6,6 0 0,0 12,6Z");
    const QRectF bounds = ring.boundingRect();
    EXPECT_NEAR(bounds.left(), 2, 0.01);
    EXPECT_NEAR(bounds.top(), 2, 0.01);
    EXPECT_NEAR(bounds.width(), 20, 0.01);
    EXPECT_TRUE(ring.contains(QPointF(12, 4)));
    EXPECT_FALSE(ring.contains(QPointF(12, 12)));
    // On the circle: a point at 45 degrees is 10 from the centre, within the Béziers' tiny error.
    EXPECT_TRUE(ring.contains(QPointF(12 + 9.9 / std::sqrt(2.0), 12 + 9.9 / std::sqrt(2.0))));
    EXPECT_FALSE(ring.contains(QPointF(12 + 10.1 / std::sqrt(2.0), 12 + 10.1 / std::sqrt(2.0))));

    // S mirrors the previous control point; numbers may follow a command without a separator.
    const QPainterPath wave = IconOutline::Parse(u"M2,12C2,6 8,6 8,12S14,18 14,12L14,20 2,20Z");
    EXPECT_EQ(wave.elementCount(), 1 + 3 + 3 + 1 + 1 + 1);
    EXPECT_EQ(QPointF(wave.elementAt(4)), QPointF(8, 18)); // the mirror of (8,6) about (8,12)
}

TEST(IconOutlineTest, MalformedPathsAreFormatErrors)
{
    for (const char16_t *bad : {u"M1,1l2,2Z", u"M1,", u"M1,1A2,2 0 2,1 3,3", u"Q1,1 2,2"}) {
        SCOPED_TRACE(QString::fromUtf16(bad).toStdString());
        EXPECT_THROW((void)IconOutline::Parse(bad), quorin::core::FormatException);
    }
}

TEST(IconOutlineTest, IconsAreSmoothAtEveryScale)
{
    // Edges of a round icon fall between pixels at 1x, 1.5x and 2x: antialiasing shades them grey.
    const QPainterPath check = IconOutline::Parse(*IconSet::PathOf(QStringLiteral("CheckCircle")));
    for (const int size : {16, 24, 32}) {
        SCOPED_TRACE(size);
        EXPECT_GT(GreyPixels(Rendered(check, size)), size);
    }
}

} // namespace
