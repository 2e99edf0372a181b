/*
 * Builds a one-page PDF in memory from hand-written objects and saves it for the content editing
 * tests. The objects refer to each other by number, so their order in the list matters. The tests
 * press and read pixels at fixed points, so a changed position here has to be followed there and
 * in the header's constants.
 */
#include "tests/app/Content/ContentFixture.h"

#include "tests/engine/EngineTestFiles.h"

#include <QTemporaryDir>

namespace vellix::testing {

namespace {

// Takes /Length from the data itself, so content can be edited without counting bytes.
QByteArray Stream(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

} // namespace

QString ContentFixturePdf(const QTemporaryDir &dir)
{
    const QByteArray content = "BT /F1 24 Tf 72 700 Td (Total) Tj ET\n"
                               "q 80 0 0 60 300 300 cm /Im1 Do Q\n"
                               "0 g 400 100 40 20 re f";
    // The position gives the object number, starting at 1: "4 0 R" is the fourth entry, the
    // content stream. The picture's 48 bytes are 4 * 4 pixels of 3 bytes.
    const std::vector<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >> /Annots [7 0 R 8 0 R] >>",
        Stream({}, content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        Stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8",
            QByteArray(48, '\x80')),
        "<< /Type /Annot /Subtype /Link /Rect [60 690 90 725] /Border [0 0 0]"
        " /A << /S /URI /URI (https://example.org/a) >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [72 200 200 220] /Border [0 0 0]"
        " /A << /S /URI /URI (file:///tmp/run.desktop) >> >>",
    };
    return WriteTestFile(dir, QStringLiteral("content.pdf"), BuildPdf(objects));
}

} // namespace vellix::testing
