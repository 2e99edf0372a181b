/*
 * Helpers for redaction tests: some read colours from rendered pages, some finish and unpack a
 * saved PDF so its text can be searched, and some build small pieces of PDF to test with.
 * RenderPage supplies the pixels and width that PixelAt needs, and IsNear compares the result with
 * a 0xRRGGBB colour. Bytes from FinishRedaction can go through Uncompressed and then ShowsWord,
 * which searches plain bytes and unpacks nothing itself.
 */
#include "tests/engine/redaction/RedactionTestSupport.h"

#include "engine/PdfDocument.h"
#include "engine/security/PdfSecurity.h"
#include "engine/writing/PdfRedactionTraces.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/edits/EditTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace vellix::testing {

using quorin::pdfengine::PdfDocument;

// Each channel may differ by up to the tolerance on its own, and alpha is not compared. The casts
// to int keep the differences signed; unsigned ones would wrap when the pixel is darker than the
// colour.
bool Bgra::IsNear(quint32 colour, int tolerance) const
{
    return std::abs(R - int((colour >> 16) & 0xFF)) <= tolerance && std::abs(G - int((colour >> 8) & 0xFF)) <= tolerance
        && std::abs(B - int(colour & 0xFF)) <= tolerance;
}

// The coordinates are not checked, so x and y must lie inside the image. Row 0 is the first row in
// the buffer.
Bgra PixelAt(const QByteArray &bgra, int width, int x, int y)
{
    const auto *p = reinterpret_cast<const quint8 *>(bgra.constData()) + (qsizetype(y) * width + x) * 4;
    return Bgra {p[0], p[1], p[2], p[3]};
}

PageImage RenderPage(const PdfDocument &document, int pageIndex)
{
    const quorin::pdfengine::PdfPageGeometry geometry = document.GetPageGeometry(pageIndex);
    // An odd number of quarter turns swaps the sides: 612 x 792 points turned once render as 792 x
    // 612 pixels, one pixel a point.
    const bool turned = geometry.Turns % 2 == 1;
    PageImage image;
    image.Width = static_cast<int>(std::lround(turned ? geometry.Height : geometry.Width));
    image.Height = static_cast<int>(std::lround(turned ? geometry.Width : geometry.Height));
    image.Pixels = document.RenderBgra(pageIndex, image.Width, image.Height);
    return image;
}

QByteArray FinishRedaction(const PdfDocument &document)
{
    std::vector<int> pages(static_cast<std::size_t>(document.PageCount()));
    // Page indexes start at 0, so three pages give 0, 1, 2 and the trace removal covers the whole
    // document.
    std::iota(pages.begin(), pages.end(), 0);
    const QByteArray traced
        = quorin::pdfengine::writing::PdfRedactionTraces::Remove(SavedBytes(document), pages, document.OpenPassword());
    // Works on the output of the trace removal, not on the first save, so the order of the two
    // steps matters. Both get the open password.
    return quorin::pdfengine::PdfSecurity::RemoveUnused(traced, document.OpenPassword());
}

QByteArray Uncompressed(const QTemporaryDir &dir, const QByteArray &pdf, const QString &password)
{
    const QString in = WriteTestFile(dir, QStringLiteral("to-qdf.pdf"), pdf);
    const QString out = dir.filePath(QStringLiteral("qdf.pdf"));
    // QDF form leaves streams readable, and disabling object streams writes each object out in
    // plain view instead of packed in a compressed stream.
    QStringList arguments {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("--password=") + password << QStringLiteral("--decrypt");
    }
    (void)RunQpdf(arguments << in << out);
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

bool ShowsWord(const QByteArray &uncompressed, const QByteArray &word)
{
    // Strings in a PDF may be written as hex digits in either case, so both sides are put in upper
    // case: "AB" is also found as 4142.
    const QByteArray hex = word.toHex().toUpper();
    return uncompressed.contains(word) || uncompressed.toUpper().contains(hex);
}

QByteArray SolidPicture(int width, int height, quint32 colour)
{
    QByteArray data;
    data.reserve(qsizetype(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        // Samples go in as red, green, blue, unlike the blue-first rendered pixels, with no
        // padding between rows.
        data.append(char((colour >> 16) & 0xFF)).append(char((colour >> 8) & 0xFF)).append(char(colour & 0xFF));
    }
    return StreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
            + QByteArray::number(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
        data);
}

QByteArray PdfLiteral(const QString &text)
{
    QByteArray escaped = text.toLatin1();
    // Backslashes must be doubled first; done last, that step would also double the ones added
    // before the brackets. "a(b" becomes "(a\(b)".
    escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return "(" + escaped + ")";
}

} // namespace vellix::testing
