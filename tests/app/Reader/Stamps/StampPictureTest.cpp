/*
 * Checks which picture files can become stamps and in what form. Each test writes a file into a
 * temporary folder and reads it back through StampPicture::Read, which gives the bytes with their
 * pixel size, or nothing when the file is refused. Small pictures keep their bytes, larger ones
 * are re-encoded.
 */
#include "app/Reader/Stamps/StampPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using lumivelle::reader::StampPicture;

namespace {

class StampPictureTest : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        // The file lives in the fixture's folder, which is removed with the fixture, so the path
        // is good only within one test.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray Encode(const QImage &image, const char *format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }

    static QImage Filled(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        return image;
    }

    QTemporaryDir m_dir;
};

TEST_F(StampPictureTest, APictureUpTo1600PixelsKeepsItsOwnBytesAndFormat)
{
    // The longer side is exactly at the limit. Comparing whole byte arrays shows the JPEG was not
    // encoded again, which would lose quality.
    const QByteArray jpeg = Encode(Filled(1600, 900), "JPEG");
    const std::optional<StampPicture> picture = StampPicture::Read(Write(QStringLiteral("seal.jpg"), jpeg));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Bytes, jpeg);
    EXPECT_EQ(picture->Width, 1600);
    EXPECT_EQ(picture->Height, 900);
}

TEST_F(StampPictureTest, ALargerPictureIsShrunkTo1600AlongItsLongerSideAsPng)
{
    const std::optional<StampPicture> picture
        = StampPicture::Read(Write(QStringLiteral("logo.png"), Encode(Filled(3200, 1601), "PNG")));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Width, 1600);
    EXPECT_EQ(picture->Height, 800); // 800.5 rounds half to even
    // The bytes are decoded again, so the reported size is checked against the picture itself.
    QByteArray bytes = picture->Bytes;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(1600, 800));
}

// A bitmap header that claims a size no stamp may have, with no pixels behind it.
QByteArray BitmapClaiming(int width, int height)
{
    QByteArray bytes = [] {
        QByteArray small;
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        QImage(1, 1, QImage::Format_RGB32).save(&buffer, "BMP");
        return small;
    }();
    // A BMP file keeps its width at byte 18 and its height at byte 22, both as little-endian
    // 32-bit numbers. The rest stays a valid 1 × 1 bitmap.
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    return bytes;
}

TEST_F(StampPictureTest, RefusesWhatIsNotAPictureOrTooLarge)
{
    struct Case {
        const char *Name;
        QString Path;
    };
    // The huge bitmap is only a few bytes long, so the file size limit cannot be what refuses it;
    // its claimed 400 million pixels must.
    const Case cases[] = {
        {"OneByteOver20MiB", Write(QStringLiteral("big.png"), QByteArray(StampPicture::MaxFileBytes + 1, 'x'))},
        {"TextNamedPng", Write(QStringLiteral("notes.png"), "These are words, not pixels.")},
        {"TwentyThousandSquare", Write(QStringLiteral("huge.bmp"), BitmapClaiming(20000, 20000))},
        {"Missing", m_dir.filePath(QStringLiteral("gone.png"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(StampPicture::Read(c.Path).has_value());
    }
}

} // namespace
