#pragma once

#include "engine/PdfRect.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace quorin::pdfengine {
class PdfDocument;
}

namespace vellix::testing {

// One pixel of a BGRA rendering.
struct Bgra {
    int B = 0;
    int G = 0;
    int R = 0;
    int A = 0;

    [[nodiscard]] bool IsDark() const { return B + G + R < 3 * 128; }
    // Whether every channel is within tolerance of the RGB of colour (0x..RRGGBB).
    [[nodiscard]] bool IsNear(quint32 colour, int tolerance) const;
};

[[nodiscard]] Bgra PixelAt(const QByteArray &bgra, int width, int x, int y);

// The page rendered at one pixel per point in display orientation, width x height pixels.
struct PageImage {
    QByteArray Pixels;
    int Width = 0;
    int Height = 0;

    [[nodiscard]] Bgra At(int x, int y) const { return PixelAt(Pixels, Width, x, y); }
};
[[nodiscard]] PageImage RenderPage(const quorin::pdfengine::PdfDocument &document, int pageIndex);

// The document saved in full, cleared of the traces of redacted content outside its pages (every page
// counts as redacted) and rewritten without unreferenced objects, as the worker finishes a redaction; an
// encrypted document stays encrypted under the password it was opened with.
[[nodiscard]] QByteArray FinishRedaction(const quorin::pdfengine::PdfDocument &document);

// Every stream of the PDF uncompressed and decrypted, as qpdf --qdf --object-streams=disable writes it.
[[nodiscard]] QByteArray Uncompressed(const QTemporaryDir &dir, const QByteArray &pdf, const QString &password = {});

// Whether uncompressed PDF bytes show word in a literal string or as hexadecimal digits of either case.
[[nodiscard]] bool ShowsWord(const QByteArray &uncompressed, const QByteArray &word);

// An uncompressed DeviceRGB picture XObject of width x height pixels of one colour (0xRRGGBB).
[[nodiscard]] QByteArray SolidPicture(int width, int height, quint32 colour);

// A PDF literal string "(...)" of text, its delimiters and backslashes escaped.
[[nodiscard]] QByteArray PdfLiteral(const QString &text);

} // namespace vellix::testing
