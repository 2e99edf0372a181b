/*
 * Runs PdfFile over real documents repacked by qpdf, fixture files and small PDFs put together
 * byte by byte with PdfBuilder. A typical test adds objects, writes a cross-reference section that
 * names their offsets, ends with startxref, opens the bytes and then asks for pages, objects or
 * counters. The order matters: an offset exists once its object is written, so the section comes
 * after the objects. Opening a file does not read every object, so some damage shows up at a later
 * Get, Decode or Root call. The tests on limits check the reader's own counters, which makes them
 * independent of the machine's speed.
 */
#include "engine/writing/PdfFile.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/writing/PdfEncryption.h"
#include "engine/writing/StreamFilters.h"
#include "platform/core/Errors.h"
#include "tests/engine/writing/WritingTestSupport.h"

#include <gtest/gtest.h>
#define ZLIB_CONST
#include <zlib.h>

#include <functional>

namespace quorin::pdfengine::writing {
namespace {

using namespace vellix::testing::writing;

// Gives a page count that does not come from the reader under test. toInt yields 0 when the output
// is not a bare number, so a qpdf failure shows up as a wrong count instead of passing unnoticed.
int QpdfPageCount(const QByteArray &pdf, const QString &password = {})
{
    QStringList arguments {QStringLiteral("--show-npages")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("--password=") + password;
    }
    const QpdfReport report = QpdfInspect(pdf, arguments);
    return report.Output.trimmed().toInt();
}

// Reads every object the cross-reference data lists and decodes every Flate stream: nothing may throw
// except the documented refusal of filters this reader does not undo.
void ReadEverything(const PdfFile &file)
{
    // Number 0 is the head of the free list and never an object, and Size is one past the highest
    // number, so the loop runs from 1 to Size - 1.
    for (qint32 number = 1; number < file.Size(); ++number) {
        const auto stream = As<PdfStream>(file.Get(number));
        if (!stream) {
            continue;
        }
        try {
            (void)file.Decode(*stream);
        } catch (const core::InvalidDataException &error) {
            // The message begins with the name of the filter, as in "The DCTDecode filter is not
            // supported for this step.", so only its end can be compared here. Another
            // InvalidDataException, such as one for damaged data, fails the test.
            EXPECT_TRUE(error.Message().endsWith(QLatin1String(" filter is not supported for this step.")))
                << error.Message().toStdString();
        }
    }
}

QString TitleOf(const PdfFile &file)
{
    // Info and Title may each be a direct object or a reference, so both are resolved before use.
    // A file without a title gives an empty string, which then differs from the title a test
    // expects.
    const auto info = file.Dict(file.Trailer()->Get(u"Info"));
    const auto title = info ? As<PdfString>(file.Resolve(info->Get(u"Title"))) : nullptr;
    return title ? title->Decode() : QString();
}

// Deflates count zero bytes without ever holding them: a small stream that inflates enormously.
QByteArray DeflatedZeros(qsizetype count)
{
    // The braces zero the allocator fields, and zlib takes null there as a request for its own
    // allocator.
    z_stream stream {};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[65536];
    // Feeds the same megabyte of zeros again and again. For 1000 bytes the first round is already
    // the last; for 2.5 MiB there are two full rounds and one of half a megabyte. The condition
    // admits 0 so that a count of 0 still gets the Z_FINISH round that closes the stream.
    for (qsizetype left = count; left >= 0; left -= zeros.size()) {
        const bool last = left <= zeros.size();
        // ZLIB_CONST is defined before zlib.h is included, which makes next_in a pointer to const
        // and lets this cast keep the constness of the data.
        stream.next_in = reinterpret_cast<const Bytef *>(zeros.constData());
        stream.avail_in = uInt(last ? left : zeros.size());
        // A completely filled buffer means that zlib may hold more output, so it is called again
        // until some room is left. Stopping earlier would lose compressed bytes or, in the last
        // round, the end of the stream.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (last) {
            break;
        }
    }
    deflateEnd(&stream);
    return out;
}

// A catalog, a page tree and one page as objects 1 to 3, with no cross-reference section yet.
// Callers can therefore add objects from number 4 on and write the kind of section they want to
// test, with a Size one above their highest number.
PdfBuilder PagesBuilder()
{
    PdfBuilder pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>");
    return pdf;
}

TEST(PdfFileTest, OpensEveryRealWorldFileAndItsEncryptedCopy)
{
    const auto files = RealWorldPdfs();
    ASSERT_FALSE(files.empty());
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const PdfFile file(bytes);
        const int pages = QpdfPageCount(bytes);
        EXPECT_EQ(int(file.PageReferences().size()), pages);
        ReadEverything(file);

        // Compressed objects can only be located through a cross-reference stream, so generating
        // object streams also guarantees the kind of section checked below. The user and the owner
        // password lead to the file key by different routes, hence both are tried.
        const QByteArray encrypted =
            Qpdf(bytes, {"--object-streams=generate", "--encrypt", "user", "owner", "256", "--"});
        for (const QString &password : {QStringLiteral("user"), QStringLiteral("owner")}) {
            const PdfFile protectedFile(encrypted, password);
            EXPECT_TRUE(protectedFile.UsesXrefStream());
            EXPECT_EQ(int(protectedFile.PageReferences().size()), pages);
        }
    }
}

TEST(PdfFileTest, ReadsCrossReferenceStreamsWithPredictorsAndObjectStreams)
{
    const QByteArray original = OnePagePdf();
    const QByteArray packed = Qpdf(original, {"--object-streams=generate", "--compress-streams=y"});
    ASSERT_TRUE(packed.contains("/Predictor 12")); // qpdf writes its cross-reference streams predicted
    const PdfFile file(packed);
    EXPECT_TRUE(file.UsesXrefStream());
    EXPECT_EQ(TitleOf(file), QStringLiteral("Quarterly figures"));
    ASSERT_EQ(file.PageReferences().size(), 1u);
    // QDF mode writes plain objects and a classic table, so the same title is now reached without
    // any object stream.
    const PdfFile qdf(Qpdf(original, {"--qdf"}));
    EXPECT_FALSE(qdf.UsesXrefStream());
    EXPECT_EQ(TitleOf(qdf), QStringLiteral("Quarterly figures"));
}

TEST(PdfFileTest, HybridFileTakesTheTableFirstAndFindsStreamOnlyObjects)
{
    PdfBuilder pdf = PagesBuilder();
    pdf.Object(5, "(from the table)");
    // Object 5 is written twice. This offset has to be taken before the second copy is added,
    // because afterwards the builder knows the number by its newer place.
    const qint64 tableCopy = pdf.Offset(5);
    pdf.Object(5, "(from the stream)").Object(6, "(only in the stream)");
    const qint64 streamOffset = pdf.XrefStream(7, "/Size 8", {}, false);
    // Each entry must be exactly 20 bytes: ten digits of offset, a space, five digits of
    // generation, a space, the letter and a two-byte line end. That is why the offsets are padded
    // with zeros. Object 6 is left out of the table on purpose, so only the stream can lead to it.
    pdf.Raw("xref\n0 1\n0000000000 65535 f\r\n1 3\n")
        .Raw(QByteArray::number(pdf.Offset(1)).rightJustified(10, '0') + " 00000 n\r\n")
        .Raw(QByteArray::number(pdf.Offset(2)).rightJustified(10, '0') + " 00000 n\r\n")
        .Raw(QByteArray::number(pdf.Offset(3)).rightJustified(10, '0') + " 00000 n\r\n")
        .Raw("5 1\n" + QByteArray::number(tableCopy).rightJustified(10, '0') + " 00000 n\r\n");
    const QByteArray bytes = pdf.Bytes();
    const qint64 xrefAt = bytes.lastIndexOf("xref\n0 1");
    const QByteArray file = bytes + "trailer\n<</Size 8/Root 1 0 R/XRefStm " + QByteArray::number(streamOffset)
                            + ">>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    const PdfFile hybrid(file);
    // The newest section is the table, so the answer is false even though XRefStm made the reader
    // decode a stream as well.
    EXPECT_FALSE(hybrid.UsesXrefStream());
    EXPECT_EQ(As<PdfString>(hybrid.Get(5))->Decode(), QStringLiteral("from the table"));
    EXPECT_EQ(As<PdfString>(hybrid.Get(6))->Decode(), QStringLiteral("only in the stream"));
    EXPECT_EQ(hybrid.PageReferences().size(), 1u);
}

TEST(PdfFileTest, NewerFreeEntryHidesOlderObjectAndPrevLoopsEnd)
{
    PdfBuilder pdf = PagesBuilder();
    pdf.Object(4, "(old)");
    const qint64 first = pdf.ClassicXref("/Size 5/Root 1 0 R");
    const qint64 second = pdf.Position();
    // The update frees object 4 and points back at itself as well as at the first section.
    pdf.Raw("xref\n4 1\n0000000000 00001 f\r\ntrailer\n<</Size 5/Root 1 0 R/Prev " + QByteArray::number(first)
            + ">>\nstartxref\n" + QByteArray::number(second) + "\n%%EOF\n");
    const PdfFile file(pdf.Bytes());
    // A freed number reads as the shared null object, not as an error. Sections are taken from the
    // newest to the oldest and the first entry for a number wins, so the older offset of object 4
    // must not come back. The generation 1 is the one written in the free entry.
    EXPECT_EQ(file.Get(4), PdfNull::Instance());
    EXPECT_EQ(file.GenerationOf(4), 1);
    EXPECT_EQ(file.StartXref(), second);

    PdfBuilder loop = PagesBuilder();
    const qint64 self = loop.Position();
    // Prev names the very section it stands in. A reader that did not remember the offsets it had
    // visited would follow it forever.
    loop.ClassicXref("/Size 4/Root 1 0 R/Prev " + QByteArray::number(self));
    EXPECT_EQ(PdfFile(loop.Bytes()).PageReferences().size(), 1u);
}

TEST(PdfFileTest, UsesTheLastStartXrefOfTheTail)
{
    PdfBuilder pdf = PagesBuilder();
    // This earlier startxref points into the file header, so a search that stopped at the first
    // match would fail to find the table.
    pdf.Raw("startxref\n3\n%%EOF\n");
    const qint64 table = pdf.ClassicXref("/Size 4/Root 1 0 R");
    EXPECT_EQ(PdfFile(pdf.Bytes()).StartXref(), table);
}

TEST(PdfFileTest, RecoversAWrongStreamLength)
{
    const QByteArray data(30, 'd');
    PdfBuilder pdf = PagesBuilder();
    // Object 4 claims 20 bytes but holds 30: after 20 bytes there is no endstream, so the reader
    // has to look for the keyword and drop the line end before it. Object 5 has the right length
    // and must come through unchanged. Object 6 can't learn its length without reading itself, so
    // it too falls back on the search.
    pdf.Object(4, "<</Length 20>>\nstream\n" + data + "\r\nendstream")
        .Object(5, "<</Length 6>>\nstream\nabcdef\r\nendstream")
        .Object(6, "<</Length 6 0 R>>\nstream\n" + data + "\nendstream"); // its length is itself
    pdf.ClassicXref("/Size 7/Root 1 0 R");
    const PdfFile file(pdf.Bytes());
    EXPECT_EQ(As<PdfStream>(file.Get(4))->Data(), data);
    EXPECT_EQ(As<PdfStream>(file.Get(5))->Data(), QByteArray("abcdef"));
    EXPECT_EQ(As<PdfStream>(file.Get(6))->Data(), data);
    // Objects 4 and 6 account for the two problems. Object 5, whose Length is right, must not add
    // a third.
    EXPECT_EQ(file.Problems().size(), 2);
}

TEST(PdfFileTest, HostileStructuresEndQuickly)
{
    PdfBuilder pdf;
    // Node 2 lists itself twice, and node 4, which has no Type, leads back to 2, to itself and to
    // page 3. The walk has to enter each node once, so page 3 is found a single time and the Count
    // of 2 has no say in the result.
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>")
        .Object(2, "<</Type/Pages/Kids[2 0 R 3 0 R 2 0 R 4 0 R]/Count 2>>")
        .Object(3, "<</Type/Page/Parent 2 0 R>>")
        .Object(4, "<</Kids[2 0 R 4 0 R 3 0 R]>>")
        .Object(6, "7 0 R")
        .Object(7, "6 0 R");
    pdf.ClassicXref("/Size 8/Root 1 0 R");
    const PdfFile file(pdf.Bytes());
    const auto pages = file.PageReferences();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front()->Number(), 3);
    // Objects 6 and 7 refer to each other, so there is no value to find. Resolve gives up after a
    // bounded number of steps and returns a reference, which callers must be ready to receive.
    EXPECT_TRUE(As<PdfReference>(file.Resolve(std::make_shared<PdfReference>(6, 0))));
}

TEST(PdfFileTest, RefusesAFlateBombWithinItsBound)
{
    // One byte above the bound is the smallest size that must be refused.
    const QByteArray bomb = DeflatedZeros(StreamFilters::maxInflatedBytes + 1);
    PdfBuilder pdf = PagesBuilder();
    pdf.Stream(4, "/Filter/FlateDecode", bomb).Stream(5, "/Filter/Fl", DeflatedZeros(1000));
    pdf.ClassicXref("/Size 6/Root 1 0 R");
    const PdfFile file(pdf.Bytes());
    // Fl is the short name of FlateDecode. This read also shows that ordinary data still decodes,
    // so the refusal below is due to the size.
    EXPECT_EQ(file.Decode(*As<PdfStream>(file.Get(5))), QByteArray(1000, '\0'));
    try {
        (void)file.Decode(*As<PdfStream>(file.Get(4)));
        FAIL() << "the bomb was inflated";
    } catch (const core::InvalidDataException &error) {
        EXPECT_FALSE(error.Message().isEmpty());
    }
}

TEST(PdfFileTest, ObjectStreamCountIsBoundedByItsData)
{
    PdfBuilder pdf = PagesBuilder();
    const QByteArray index = "10 0 ";
    // N claims two billion objects while the index holds one pair, "10 0 ", in the five bytes
    // before First. Reserving memory by N would take gigabytes, so the reader must go by the pairs
    // that are really there.
    pdf.Stream(4, "/Type/ObjStm/N 2000000000/First " + QByteArray::number(index.size()), index + "(packed)");
    // A row of type 2 gives the number of the object stream and the index within it. Object 10 is
    // entry 0 of stream 4; object 11 claims entry 1, which the index does not have, and so reads
    // as null.
    pdf.XrefStream(5, "/Size 12/Root 1 0 R", {{10, {2, 4, 0}}, {11, {2, 4, 1}}});
    const PdfFile file(pdf.Bytes());
    EXPECT_EQ(As<PdfString>(file.Get(10))->Decode(), QStringLiteral("packed"));
    EXPECT_EQ(file.Get(11), PdfNull::Instance());
}

TEST(PdfFileTest, SignatureContentsStayAsStoredInAnEncryptedFile)
{
    PdfBuilder pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/Signature 4 0 R>>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>");
    pdf.Object(4, "<</Type/Sig/Filter/Adobe.PPKLite/ByteRange[0 1 2 3]/Contents<0102030405>/Name(Signer)>>");
    pdf.ClassicXref("/Size 5/Root 1 0 R");
    // With AES turned off, qpdf encrypts with RC4, which keeps the length of a string. Contents
    // that were decrypted by mistake would still be five bytes long, so the test compares the
    // bytes themselves.
    const QByteArray encrypted =
        Qpdf(pdf.Bytes(), {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--"});
    const PdfFile file(encrypted, QStringLiteral("user"));
    std::shared_ptr<PdfDictionary> signature; // qpdf renumbers objects, so it is looked up by its type
    for (qint32 number = 1; number < file.Size() && !signature; ++number) {
        const auto dictionary = As<PdfDictionary>(file.Get(number));
        signature = dictionary && dictionary->NameOf(u"Type") == QLatin1String("Sig") ? dictionary : nullptr;
    }
    ASSERT_TRUE(signature);
    const auto name = As<PdfString>(signature->Get(u"Name"));
    const auto contents = As<PdfString>(signature->Get(u"Contents"));
    ASSERT_TRUE(name && contents);
    // Name was encrypted like other strings and must be decrypted. Contents of a signature is
    // stored unencrypted, so running it through the cipher would garble it.
    EXPECT_EQ(name->Decode(), QStringLiteral("Signer"));
    EXPECT_EQ(contents->Bytes(), QByteArray::fromHex("0102030405"));
}

TEST(PdfFileTest, RefusesDamagedFilesWithASentence)
{
    PdfBuilder noTrailer = PagesBuilder();
    // The trailer is an array instead of a dictionary. The text stops after startxref because the
    // offset of the table is worked out below and appended when the case is listed.
    noTrailer.Raw("xref\n0 1\n0000000000 65535 f\r\ntrailer\n[1 2]\nstartxref\n");
    PdfBuilder notAStream = PagesBuilder();
    // The offset leads to object 1, a well-formed object that is a plain dictionary and not a
    // stream.
    notAStream.Raw("startxref\n" + QByteArray::number(notAStream.Offset(1)) + "\n%%EOF\n");
    PdfBuilder badNumber = PagesBuilder();
    const QByteArray badAt = QByteArray::number(badNumber.Position());
    badNumber.Raw("xref\n0 1\n00000000x0 65535 f\r\ntrailer\n<<>>\nstartxref\n" + badAt + "\n%%EOF\n");
    const QByteArray tableAt = QByteArray::number(noTrailer.Bytes().indexOf("xref\n0 1"));
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QString Message;
    };
    // None of these files contains a trailer dictionary, so there is no Root to rebuild from,
    // unlike in the rebuilding tests further down. The messages are compared word for word, so a
    // change of wording in the reader has to be made here too.
    const std::vector<Case> cases {
        {"NoStartXref", "%PDF-1.7\n1 0 obj\n<<>>\nendobj\n",
         QStringLiteral("The file has no cross-reference table (it may be damaged).")},
        {"StartXrefOutside", "%PDF-1.7\nstartxref\n99999\n%%EOF\n", QStringLiteral("The file has no trailer.")},
        {"TrailerNotADictionary", noTrailer.Bytes() + tableAt + "\n%%EOF\n", QStringLiteral("Invalid trailer.")},
        {"SectionNotAStream", notAStream.Bytes(), QStringLiteral("Invalid cross-reference stream.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            const PdfFile file(c.Bytes);
            ADD_FAILURE() << "opened";
        } catch (const core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
    // The letter inside the ten-digit offset is a syntax error and is reported with another
    // exception type, so this file is checked apart from the table of cases.
    EXPECT_THROW(PdfFile(badNumber.Bytes()), core::FormatException);
}

TEST(PdfFileTest, ReportsMissingPartsWhenAsked)
{
    PdfBuilder pdf;
    pdf.Object(1, "<</Type/Catalog>>").Stream(2, "/Filter/DCTDecode", "jpeg");
    pdf.Object(3, "<</Length 3>>\nstream\nabc");
    pdf.ClassicXref("/Size 4");
    // The file opens although it has no Root and object 3 has no endstream. Each fault is reported
    // when its part is asked for, which keeps the rest of the file readable.
    const PdfFile file(pdf.Bytes());
    struct Case {
        const char *Name;
        std::function<void()> Action;
        QString Message;
    };
    const std::vector<Case> cases {
        {"NoRoot", [&file] { (void)file.Root(); }, QStringLiteral("The file has no document catalog.")},
        {"NoEndstream", [&file] { (void)file.Get(3); }, QStringLiteral("A stream has no end.")},
        {"Filter", [&file] { (void)file.Decode(*As<PdfStream>(file.Get(2))); },
         QStringLiteral("The DCTDecode filter is not supported for this step.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Action();
            ADD_FAILURE() << "no error";
        } catch (const core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
    EXPECT_EQ(file.Size(), 4);
}

} // namespace
} // namespace quorin::pdfengine::writing

namespace quorin::pdfengine::writing {
namespace {

// Found by fuzzing: numbers near the 64-bit limit once overflowed when counted on.
TEST(PdfFileTest, NumbersAtTheLimitOfSixtyFourBitsDoNotOverflow)
{
    const PdfFile hugeIndex(Fixture(QStringLiteral("xref-stream-huge-index.pdf")));
    EXPECT_EQ(hugeIndex.PageReferences().size(), 1u);

    // The file itself opens; the failure belongs to the read of object 4. A sum that wrapped round
    // could land on a valid place and return some other bytes as the object.
    const PdfFile hugeFirst(Fixture(QStringLiteral("object-stream-huge-first.pdf")));
    try {
        (void)hugeFirst.Get(4);
        FAIL() << "an object outside its object stream was read";
    } catch (const core::InvalidDataException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unexpected end of file."));
    }
}

} // namespace
} // namespace quorin::pdfengine::writing

namespace quorin::pdfengine::writing {
namespace {

// The hostile structures below are small files that once made the reader work for minutes or take
// gigabytes. Each test bounds the work by what the reader counts, never by the time it takes.

PdfBuilder PagesWithExtraObjects()
{
    PdfBuilder pdf = PagesBuilder();
    // Number 4 stays unused. The texts differ so that a test can tell which object a number really
    // led to.
    pdf.Object(5, "(five)").Object(6, "(six)");
    return pdf;
}

QByteArray WithStartXref(const QByteArray &body, qint64 offset)
{
    // Nothing is put between the body and the keyword, so the body has to end with a line end. A
    // startxref already inside the body does no harm, since the last one counts.
    return body + "startxref\n" + QByteArray::number(offset) + "\n%%EOF\n";
}

TEST(PdfFileTest, ReadsACrossReferenceStreamOnceHoweverManySectionsNameIt)
{
    PdfBuilder pdf = PagesWithExtraObjects();
    const qint64 stream = pdf.XrefStream(7, "/Size 8", {}, false);
    QByteArray bytes = pdf.Bytes();
    qint64 previous = -1;
    constexpr int sections = 3000;
    // Every section is an empty table whose trailer names the same stream and, through Prev, the
    // section written before it. The first has no Prev and so ends the chain. Decoding the stream
    // at each visit would mean 3000 decodes instead of one.
    for (int i = 0; i < sections; ++i) {
        const qint64 at = bytes.size();
        bytes += "xref\ntrailer\n<</Size 8/Root 1 0 R/XRefStm " + QByteArray::number(stream);
        bytes += previous < 0 ? QByteArray() : "/Prev " + QByteArray::number(previous);
        bytes += ">>\n";
        previous = at;
    }
    const PdfFile file(WithStartXref(bytes, previous));
    EXPECT_EQ(file.Counts().XrefStreamsDecoded, 1);
    EXPECT_EQ(As<PdfString>(file.Get(6))->Decode(), QStringLiteral("six"));
    EXPECT_EQ(file.PageReferences().size(), 1u);
}

// The newest section: one-byte rows (free entries) for a vast range of numbers, packed small, under the
// given "Size"; the older classic section holds the real objects.
QByteArray OneByteRows(const QByteArray &size)
{
    PdfBuilder pdf = PagesWithExtraObjects();
    const qint64 table = pdf.ClassicXref("/Size 7/Root 1 0 R");
    // With W[1 0 0] a row is just its type byte, and type 0 marks a free entry. The 8 MiB of zeros
    // make 8388608 rows, for the numbers 100 to 8388707, although Index promises two billion. Prev
    // leads on to the table with the real objects.
    pdf.Stream(8,
        "/Type/XRef/W[1 0 0]/Index[100 2000000000]/Size " + size + "/Root 1 0 R/Filter/FlateDecode/Prev "
            + QByteArray::number(table),
        DeflatedZeros(8 * 1024 * 1024));
    return WithStartXref(pdf.Bytes(), pdf.Offset(8));
}

TEST(PdfFileTest, BoundsTheMapByTheFileAndTheCrossReferenceDataByABudget)
{
    // Rows beyond the section's "Size" define nothing and cost no entry.
    const QByteArray withinSize = OneByteRows("9");
    ASSERT_LT(withinSize.size(), 64 * 1024);
    const PdfFile file(withinSize);
    EXPECT_EQ(file.Counts().XrefStreamsDecoded, 1);
    // The data is inflated and counted in full even though no row of it is used: the rows start at
    // number 100 and Size is 9.
    EXPECT_EQ(file.Counts().XrefBytes, 8 * 1024 * 1024);
    EXPECT_LE(file.Counts().MapEntries, 10);
    EXPECT_EQ(file.PageReferences().size(), 1u);
    EXPECT_EQ(As<PdfString>(file.Get(5))->Decode(), QStringLiteral("five"));

    // A "Size" as vast as the rows: the map stops at what a file of this length can hold.
    const QByteArray vastSize = OneByteRows("2000000100");
    const PdfFile vast(vastSize);
    EXPECT_EQ(vast.Counts().MapEntries, MaxMapEntries(vastSize.size()));
    EXPECT_TRUE(vast.Problems().join(u' ').contains(QLatin1String("more objects than the file can hold")));

    // With a budget below what the stream inflates to, the stream is refused: the table is rebuilt from
    // the body and the file still opens, having inflated no more than the budget.
    PdfReadLimits limits;
    limits.XrefBytes = 1024 * 1024;
    const PdfFile bounded(withinSize, std::nullopt, limits);
    EXPECT_LE(bounded.Counts().XrefBytes, limits.XrefBytes);
    EXPECT_EQ(bounded.PageReferences().size(), 1u);
}

// Appends an object stream holding the given objects, padded so that it takes a known share of a cache.
void AddObjectStream(
    PdfBuilder &pdf, int number, const std::vector<std::pair<int, QByteArray>> &objects, qsizetype padding)
{
    QByteArray index;
    QByteArray body;
    for (const auto &[listed, object] : objects) {
        // Each pair is an object number and an offset counted from First, so the offset is the
        // body length before the object is added. For the stream with the catalog and page tree
        // the index is "1 0 2 30 ": the catalog takes 29 bytes and a space. First is then 9, the
        // length of the index.
        index += QByteArray::number(listed) + " " + QByteArray::number(body.size()) + " ";
        body += object + " ";
    }
    pdf.Stream(number,
        "/Type/ObjStm/N " + QByteArray::number(qsizetype(objects.size())) + "/First "
            + QByteArray::number(index.size()),
        index + body + QByteArray(padding, ' '));
}

// Pages alternate between two object streams B and C; the page tree lives in a third, A.
QByteArray PagesAcrossObjectStreams(int pages, qsizetype padding)
{
    QByteArray kids;
    std::vector<std::pair<int, QByteArray>> inB;
    std::vector<std::pair<int, QByteArray>> inC;
    std::map<int, std::vector<quint32>> rows;
    for (int i = 0; i < pages; ++i) {
        const int number = 100 + i;
        kids += QByteArray::number(number) + " 0 R ";
        auto &holder = i % 2 == 0 ? inB : inC;
        // The index within the stream is the number of objects already there, so it must be read
        // before the page is added. Page 100 becomes entry 0 of stream 11, page 101 entry 0 of
        // stream 12 and page 102 entry 1 of stream 11.
        rows[number] = {2, quint32(i % 2 == 0 ? 11 : 12), quint32(holder.size())};
        holder.emplace_back(number, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>");
    }
    rows[1] = {2, 10, 0};
    rows[2] = {2, 10, 1};
    const std::vector<std::pair<int, QByteArray>> inA {{1, "<</Type/Catalog/Pages 2 0 R>>"},
        {2, "<</Type/Pages/Kids[" + kids + "]/Count " + QByteArray::number(pages) + ">>"}};
    PdfBuilder pdf;
    AddObjectStream(pdf, 10, inA, padding);
    AddObjectStream(pdf, 11, inB, padding);
    AddObjectStream(pdf, 12, inC, padding);
    pdf.XrefStream(13, "/Size " + QByteArray::number(100 + pages) + "/Root 1 0 R", rows);
    return pdf.Bytes();
}

TEST(PdfFileTest, EvictsTheLeastRecentlyUsedObjectStreamOnly)
{
    constexpr qsizetype padding = 100 * 1024;
    PdfReadLimits limits;
    // That is 256000 bytes. Each stream takes a little over 102400 with its index and objects, so
    // two fit and a third forces one out.
    limits.ObjectStreamCacheBytes = 2 * padding + padding / 2; // room for two of the three
    const PdfFile file(PagesAcrossObjectStreams(200, padding), std::nullopt, limits);
    EXPECT_EQ(file.PageReferences().size(), 200u);
    // The tree's stream leaves once; the two page streams then stay for the whole walk.
    EXPECT_EQ(file.Counts().ObjectStreamsDecoded, 3);
}

TEST(PdfFileTest, BoundsTheObjectStreamDataInflatedOverTheLifeOfAFile)
{
    constexpr qsizetype padding = 100 * 1024;
    PdfReadLimits limits;
    limits.ObjectStreamCacheBytes = padding + padding / 2; // one stream at a time: every page misses
    // With one stream in the cache and pages that alternate between two, the walk would need 201
    // decodes. Each inflates slightly more than the padding, so the budget is used up before the
    // twentieth is complete.
    limits.ObjectStreamBytes = 20 * padding;
    const PdfFile file(PagesAcrossObjectStreams(200, padding), std::nullopt, limits);
    try {
        (void)file.PageReferences();
        FAIL() << "the page walk decoded the object streams without end";
    } catch (const core::InvalidDataException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The compressed objects of the file are too large to be read."));
    }
    EXPECT_LE(file.Counts().ObjectStreamBytes, limits.ObjectStreamBytes);
    EXPECT_LE(file.Counts().ObjectStreamsDecoded, 21);
}

// Found by fuzzing: a damaged object stream was decoded again for every object it was said to hold.
TEST(PdfFileTest, DecodesADamagedObjectStreamOnce)
{
    PdfBuilder pdf = PagesBuilder();
    // The index takes nine bytes, as First says, but its second pair has a letter where a number
    // belongs. The index is rejected as a whole, so even object 10, whose own pair is intact,
    // can't be read.
    pdf.Stream(4, "/Type/ObjStm/N 3/First 9", "10 0 x 0 (one)" + QByteArray(1024, ' '));
    std::map<int, std::vector<quint32>> rows;
    for (int number = 10; number < 210; ++number) {
        rows[number] = {2, 4, quint32(number - 10)};
    }
    pdf.XrefStream(5, "/Size 210/Root 1 0 R", rows);
    const PdfFile file(pdf.Bytes());
    for (int number = 10; number < 210; ++number) {
        EXPECT_THROW((void)file.Get(number), core::FormatException);
    }
    // The failure has to be remembered like a result. Otherwise each of the 200 numbers would
    // decode the stream again just to fail at the same letter.
    EXPECT_EQ(file.Counts().ObjectStreamsDecoded, 1);
    EXPECT_EQ(file.PageReferences().size(), 1u);
}

// Found by fuzzing: many numbers at one unterminated object each read it to the end of the stream.
TEST(PdfFileTest, ReadsEachPlaceOfAnObjectStreamOnceAndNoFurtherThanTheNextObject)
{
    PdfBuilder pdf = PagesBuilder();
    // The string at offset 0 is never closed: the inner parentheses pair up and the outer one
    // stays open. Offset 6 is where "(ok)" begins. The index lists that later place first, so the
    // end of an object must be found from the sorted offsets, not from the order of the pairs.
    const QByteArray objects = "(open (ok) ";
    QByteArray index = "11 6 ";
    std::map<int, std::vector<quint32>> rows {{11, {2, 4, 0}}};
    for (int number = 20; number < 220; ++number) {
        index += QByteArray::number(number) + " 0 ";
        // Entry 0 belongs to object 11, so 20 is entry 1 and 219 is entry 200, which makes the 201
        // that N states.
        rows[number] = {2, 4, quint32(number - 19)};
    }
    pdf.Stream(4, "/Type/ObjStm/N 201/First " + QByteArray::number(index.size()), index + objects);
    pdf.XrefStream(5, "/Size 220/Root 1 0 R", rows);
    const PdfFile file(pdf.Bytes());
    EXPECT_EQ(As<PdfString>(file.Get(11))->Decode(), QStringLiteral("ok"));
    const PdfObjectPtr first = file.Get(20);
    EXPECT_EQ(As<PdfString>(first)->Decode(), QStringLiteral("open ")); // it ends where the next object begins
    for (int number = 21; number < 220; ++number) {
        // Compares pointers, not text: the numbers must share one parsed object.
        EXPECT_EQ(file.Get(number), first); // read once for every number that names its place
    }
}

TEST(PdfFileTest, ReadsAHugeTrailer)
{
    PdfBuilder pdf = PagesBuilder();
    const qint64 table = pdf.Position();
    QByteArray trailer = "xref\n0 1\n0000000000 65535 f\r\n1 3\n";
    for (const int number : {1, 2, 3}) {
        trailer += QByteArray::number(pdf.Offset(number)).rightJustified(10, '0') + " 00000 n\r\n";
    }
    trailer += "trailer\n<</Size 4";
    // Searching the earlier keys one by one for a repeat would take some twenty billion
    // comparisons at this size.
    constexpr int keys = 200000;
    for (int i = 0; i < keys; ++i) {
        trailer += "/K" + QByteArray::number(i) + " " + QByteArray::number(i);
    }
    trailer += "/Root 1 0 R/K7 (again)>>\n";
    const PdfFile file(WithStartXref(pdf.Bytes() + trailer, table));
    // The two extra entries are Size and Root. The second K7 replaces a value and adds no entry,
    // and since Size comes first, K7 stands at position 8. Its value is now the string, not the
    // number 7.
    ASSERT_EQ(file.Trailer()->Entries().size(), size_t(keys + 2));
    EXPECT_EQ(file.Trailer()->Entries().at(8).first, QStringLiteral("K7")); // a repeated key keeps its place
    EXPECT_TRUE(As<PdfString>(file.Trailer()->Get(u"K7")));
    EXPECT_EQ(file.PageReferences().size(), 1u);
}

TEST(PdfFileTest, FindsATableWhoseOffsetIsOffByWhiteSpaceOrRebuildsIt)
{
    PdfBuilder pdf = PagesWithExtraObjects();
    const qint64 table = pdf.Position();
    (void)pdf.ClassicXref("/Size 7/Root 1 0 R");
    // Cuts off the startxref written by the builder but keeps the table and its trailer, so the
    // offset is the only thing wrong with each case.
    const QByteArray body = pdf.Bytes().left(pdf.Bytes().lastIndexOf("startxref"));
    ASSERT_EQ(body.at(table - 1), '\n');
    struct Case {
        const char *Name;
        qint64 StartXref;
        bool Rebuilt;
    };
    // One byte early lands on the line end before the table, and skipping white space is enough.
    // The other two lead into object 5 and to the start of object 6, a sound object but no
    // cross-reference section, so the table has to be rebuilt.
    for (const Case &c : {Case {"OneByteEarly", table - 1, false}, Case {"IntoAnObject", pdf.Offset(5) + 3, true},
             Case {"AtAnObject", pdf.Offset(6), true}}) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = WithStartXref(body, c.StartXref);
        // The independent readers open it too, qpdf perhaps with warnings.
        const QpdfReport qpdf = QpdfInspect(bytes, {QStringLiteral("--show-npages")});
        // qpdf exits with 2 for errors and 3 for warnings alone. Warnings may be mixed into the
        // output, so the page count is looked for as a line of its own.
        EXPECT_NE(qpdf.ExitCode, 2) << qpdf.Output.toStdString();
        EXPECT_TRUE(qpdf.Output.split(u'\n').contains(QStringLiteral("1"))) << qpdf.Output.toStdString();
        EXPECT_EQ(PdfDocument::OpenBytes(bytes)->PageCount(), 1);
        const PdfFile file(bytes);
        EXPECT_EQ(file.PageReferences().size(), 1u);
        EXPECT_EQ(As<PdfString>(file.Get(6))->Decode(), QStringLiteral("six"));
        EXPECT_EQ(file.Problems().join(u' ').contains(QLatin1String("rebuilt")), c.Rebuilt);
    }
}

TEST(PdfFileTest, RebuildsAFileOfCrossReferenceStreams)
{
    const QByteArray packed = Qpdf(OnePagePdf(), {"--object-streams=generate", "--compress-streams=y"});
    const qsizetype startxref = packed.lastIndexOf("startxref");
    ASSERT_GT(startxref, 0);
    // Offset 9 lies just behind the header, where no section begins. This file has no trailer
    // keyword, so the rebuild must get Root and Info from the dictionary of a cross-reference
    // stream and also find the objects packed in object streams.
    const PdfFile file(WithStartXref(packed.left(startxref), 9));
    EXPECT_TRUE(file.UsesXrefStream());
    EXPECT_EQ(TitleOf(file), QStringLiteral("Quarterly figures"));
    EXPECT_EQ(file.PageReferences().size(), 1u);
}

} // namespace
} // namespace quorin::pdfengine::writing
