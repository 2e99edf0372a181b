/*
 * Builds small PDFs whose last section ends in a cross-reference stream and checks what the repair
 * makes of them. The repair adds the missing type, an entry for the stream object itself and the
 * closing endobj, all without moving the object. Input of another shape must come back byte for
 * byte.
 */
#include "engine/native/PdfiumIncrementalRepair.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine::native;

namespace {

// An original part ending in a startxref, then an update section as PDFium writes it.
const QByteArray original = "%PDF-1.5\n1 0 obj\n<< >>\nendobj\nstartxref\n9\n%%EOF\n";

// The startxref number is the length of everything before object 7: 48 bytes of original and 39 of
// object 2, which gives 87.
QByteArray Update(const QByteArray &dictionary, const QByteArray &data, const QByteArray &end)
{
    const QByteArray object = "2 0 obj\r\n<< /Type /Catalog >>\r\nendobj\r\n";
    return original + object + "7 0 obj <<" + dictionary + ">>stream\r\n" + data + end + "startxref\r\n"
        + QByteArray::number(original.size() + object.size()) + "\r\n%%EOF\r\n";
}

// The length is explicit because the data starts with zero bytes, where a C string would end. With
// widths 0, 4 and 1 an entry is a four-byte offset and a one-byte generation.
const QByteArray entries("\x00\x00\x00\x30\x00", 5); // object 2 at offset 48

} // namespace

TEST(PdfiumIncrementalRepairTest, CompletesTheCrossReferenceStreamInPlace)
{
    const QByteArray saved =
        Update("/Root 2 0 R /Size 8/Prev 9/W[0 4 1]/Index[2 1 ]/Length 5", entries, "\r\nendstream\r\n");
    // Object 7 gains the index pair "7 1" and a second five-byte entry, so the length grows from 5
    // to 10.
    const QByteArray repaired = RepairIncrementalXrefStream(saved);
    const qsizetype objectAt = original.size() + 39;
    EXPECT_EQ(repaired.indexOf("7 0 obj <</Type/XRef/Root 2 0 R /Size 8/Prev 9/W[0 4 1]/Index[2 1 7 1 ]/Length 10>>"),
              objectAt);
    // The stream's own entry points at the object, whose offset did not move.
    const QByteArray ownEntry = QByteArray("\x00\x00\x00", 3) + char(objectAt) + '\0';
    EXPECT_TRUE(repaired.contains(entries + ownEntry + "\r\nendstream\r\nendobj\r\nstartxref\r\n"
                                  + QByteArray::number(objectAt)));
    // Bytes before the object must not change, or the offsets recorded for earlier objects would
    // be wrong.
    EXPECT_TRUE(repaired.startsWith(saved.left(objectAt)));
}

TEST(PdfiumIncrementalRepairTest, LeavesOtherShapesAlone)
{
    struct Case {
        const char *Name;
        QByteArray Saved;
    };
    const Case cases[] = {
        {"AlreadyTyped",
         Update("/Type/XRef/Size 8/W[0 4 1]/Index[2 1 ]/Length 5", entries, "\r\nendstream\r\nendobj\r\n")},
        {"OtherWidths", Update("/Size 8/W[1 4 1]/Index[2 1 ]/Length 6", entries + '\0', "\r\nendstream\r\n")},
        {"LengthBeyondTheEnd", Update("/Size 8/W[0 4 1]/Index[2 1 ]/Length 99999", entries, "\r\nendstream\r\n")},
        {"ClassicTable", original + "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n9\n%%EOF\n"},
        {"NoStartxref", QByteArray("%PDF-1.5\n7 0 obj <</W[0 4 1]/Index[2 1 ]/Length 5>>stream\r\n")},
        {"Empty", QByteArray()},
    };
    // Each case lacks one thing the repair relies on, from the expected widths to a startxref, and
    // the empty input checks that nothing is read from it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RepairIncrementalXrefStream(c.Saved), c.Saved);
    }
}
