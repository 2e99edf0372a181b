/*
 * Tests how PDF files are made smaller, from the qpdf arguments of each level to the finished
 * file, and how identical pictures are merged into one object. Compression runs on generated and
 * real documents, and outside programs (qpdf, pdfimages, pdftotext) then judge the output, so the
 * engine does not vouch for itself. The merging is also tested in its parts: a cheap look for
 * possible duplicates, a canonical text that makes equal objects compare equal, and an update file
 * that redirects references to the copy kept. Several tests count the files in their folder to
 * catch leftovers, so an extra file written there changes the expected number.
 */
#include "engine/PdfException.h"
#include "engine/security/PdfImageDedupe.h"
#include "engine/security/PdfSecurity.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/security/SecurityTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;
using quorin::core::Json;

namespace {

// One picture as pdfimages lists it.
struct ListedPicture {
    int Page = 0;
    int Width = 0;
    QString Encoding;
    int Object = 0;
};

// Reads the table of pdfimages -list, which has a row for each use of a picture on a page. Copies
// that share one object therefore still give several rows, with the same object number.
std::vector<ListedPicture> ListPictures(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    std::vector<ListedPicture> pictures;
    const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the column titles and the rule below them.
    for (const QString &line : lines.mid(2)) {
        // The columns are padded with runs of spaces; simplified() reduces each run to one, so
        // that the split gives one field per column.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Field 10, the object number, is the last one read, so a row needs at least 11 fields.
        if (fields.size() > 10) {
            pictures.push_back({fields[0].toInt(), fields[3].toInt(), fields[8], fields[10].toInt()});
        }
    }
    return pictures;
}

// The "-" makes pdftotext write to standard output, so no text file is added to the folder whose
// files the tests count.
QString PageText(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output;
}

// The picture objects of a file, counted in qpdf's JSON form.
int ImageObjectCount(const QString &path)
{
    const QString json = RunQpdf({QStringLiteral("--json-output"), path, QStringLiteral("-")});
    // The match depends on qpdf's spacing after the colon. A shared picture counts once here
    // however many pages show it, and a soft mask counts too, being an image object itself.
    return static_cast<int>(json.count(QStringLiteral("\"/Subtype\": \"/Image\"")));
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions. If opening fails, the result is empty and the test is already marked as failed.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class PdfSecurityCompressTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    [[nodiscard]] QString Path(const QString &name) const { return m_dir.filePath(name); }

    // GoogleTest builds a new fixture for each test, so the folder starts empty and the file
    // counts of one test do not depend on another.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PdfSecurityCompressTest, LevelsAndCommandLines)
{
    EXPECT_EQ(PdfSecurity::TargetDpi(PdfCompression::Balanced), 200);
    EXPECT_EQ(PdfSecurity::TargetDpi(PdfCompression::Strong), 150);
    EXPECT_EQ(PdfSecurity::TargetDpi(PdfCompression::Smallest), 100);
    EXPECT_EQ(PdfSecurity::JpegQuality(PdfCompression::Balanced), 80);
    EXPECT_EQ(PdfSecurity::JpegQuality(PdfCompression::Strong), 60);
    EXPECT_EQ(PdfSecurity::JpegQuality(PdfCompression::Smallest), 40);

    // These options are common to the lossless and the lossy command lines below. The lists are
    // compared whole, so the order of the arguments matters as well as their presence.
    const QStringList rewrite {QStringLiteral("--object-streams=generate"), QStringLiteral("--recompress-flate"),
        QStringLiteral("--compression-level=9"), QStringLiteral("--remove-unreferenced-resources=yes")};
    // With an empty password and the lossless level, neither a password argument nor an image
    // option appears.
    const QStringList lossless = QStringList {QStringLiteral("qpdf"), QStringLiteral("a.pdf")} + rewrite
        + QStringList {QStringLiteral("--"), QStringLiteral("b.pdf")};
    EXPECT_EQ(
        PdfSecurity::CompressArguments(QStringLiteral("a.pdf"), {}, QStringLiteral("b.pdf"), PdfCompression::Lossless),
        lossless);
    // The password comes straight after the input file, and the image options follow the shared
    // ones, before the "--" and the output name.
    const QStringList strong
        = QStringList {QStringLiteral("qpdf"), QStringLiteral("a.pdf"), QStringLiteral("--password=pw")} + rewrite
        + QStringList {QStringLiteral("--optimize-images"), QStringLiteral("--oi-min-area=40000"), QStringLiteral("--"),
            QStringLiteral("b.pdf")};
    EXPECT_EQ(PdfSecurity::CompressArguments(
                  QStringLiteral("a.pdf"), QStringLiteral("pw"), QStringLiteral("b.pdf"), PdfCompression::Strong),
        strong);
}

TEST_F(PdfSecurityCompressTest, EveryLevelGivesASoundSmallerFileWithOnePictureForThreeCopies)
{
    const QString input = WriteTestFile(m_dir, QStringLiteral("pictures.pdf"), PicturePdf(3, 400));
    struct Case {
        PdfCompression Level;
        QString Encoding;
    };
    // pdfimages says "image" for data without an image codec, such as Flate, and "jpeg" for DCT
    // data. The encoding thus shows whether a level kept the pixels lossless or recompressed them.
    const Case cases[]
        = {{PdfCompression::Lossless, QStringLiteral("image")}, {PdfCompression::Balanced, QStringLiteral("jpeg")},
            {PdfCompression::Strong, QStringLiteral("jpeg")}, {PdfCompression::Smallest, QStringLiteral("jpeg")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Level));
        const QString output = Path(QStringLiteral("out-%1.pdf").arg(static_cast<int>(c.Level)));
        const std::int64_t size = PdfSecurity::Compress(input, {}, output, c.Level);
        // The returned size must be that of the finished file, measured after the last step that
        // rewrites it.
        EXPECT_EQ(size, QFileInfo(output).size());
        EXPECT_LT(size, QFileInfo(input).size());
        ExpectQpdfCheckPasses(output);
        const QString text = PageText(output);
        for (const char *page : {"Page 1", "Page 2", "Page 3"}) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(page))) << text.toStdString();
        }
        const std::vector<ListedPicture> pictures = ListPictures(output);
        ASSERT_EQ(pictures.size(), 3U);
        // Three rows with the same object number leave one entry in the set; a copy that was not
        // merged would add a second.
        QSet<int> objects;
        for (const ListedPicture &picture : pictures) {
            EXPECT_EQ(picture.Encoding, c.Encoding);
            objects.insert(picture.Object);
        }
        EXPECT_EQ(objects.size(), 1) << "the three copies share one picture object";
        // The set above covers only pictures that pages show. This count over the whole file also
        // finds a duplicate that is no longer shown but was left in the file.
        EXPECT_EQ(ImageObjectCount(output), 1);
    }
    // The folder holds the input and the four outputs only: no partial file is left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(PdfSecurityCompressTest, LossyLevelsBringOverResolvedPicturesDown)
{
    // 800 pixels over 100 points: 576 dpi, far above every level's target.
    const QString input = WriteTestFile(m_dir, QStringLiteral("sharp.pdf"), PicturePdf(1, 800));
    struct Case {
        PdfCompression Level;
        int MaxWidth;
    };
    // Whole-number arithmetic gives 800 * 200 / 576 = 277 for Balanced and 800 * 100 / 576 = 138
    // for Smallest. With 20 pixels of leeway for rounding, the limits are 297 and 158; Lossless
    // must stay within its 800.
    const Case cases[] = {{PdfCompression::Lossless, 800}, {PdfCompression::Balanced, 800 * 200 / 576 + 20},
        {PdfCompression::Smallest, 800 * 100 / 576 + 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Level));
        const QString output = Path(QStringLiteral("sharp-%1.pdf").arg(static_cast<int>(c.Level)));
        (void)PdfSecurity::Compress(input, {}, output, c.Level);
        ExpectQpdfCheckPasses(output);
        const std::vector<ListedPicture> pictures = ListPictures(output);
        ASSERT_EQ(pictures.size(), 1U);
        EXPECT_LE(pictures[0].Width, c.MaxWidth);
        // The lower bound catches a picture shrunk too far: Balanced may give 238 to 297 pixels
        // and Smallest 99 to 158. For Lossless the range is 741 to 800.
        EXPECT_GT(pictures[0].Width, c.MaxWidth - 60);
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no partial file is left";
}

TEST_F(PdfSecurityCompressTest, RealDocumentKeepsItsText)
{
    const QString input = RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    const QString output = Path(QStringLiteral("small.pdf"));
    (void)PdfSecurity::Compress(input, {}, output, PdfCompression::Balanced);
    ExpectQpdfCheckPasses(output);
    // Both texts come from the same program with the same options, so a difference comes from the
    // compression.
    EXPECT_EQ(PageText(output), PageText(input));
}

TEST_F(PdfSecurityCompressTest, RemovingTheMetadataLeavesNoneInTheFileAndKeepsTheText)
{
    const QString input = RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    // Without a Producer in the input, the search for it in the output would pass even if nothing
    // had been removed.
    ASSERT_FALSE(PdfInfoValue(input, QStringLiteral("Producer")).isEmpty());
    const QString locked = Path(QStringLiteral("locked.pdf"));
    PdfSecurity::Protect(
        input, {}, locked, {.UserPassword = QStringLiteral("open"), .OwnerPassword = QStringLiteral("boss")});
    // The same steps run on the plain file and on its locked copy, since an encrypted input must
    // lose its metadata without losing its encryption.
    for (const auto &[source, password] : {std::pair {input, QString()}, std::pair {locked, QStringLiteral("open")}}) {
        SCOPED_TRACE(password.isEmpty() ? "plain" : "encrypted");
        const QString bare = Path(QStringLiteral("bare.pdf"));
        (void)PdfSecurity::Compress(source, password, bare, PdfCompression::Lossless, true);
        ExpectQpdfCheckPasses(bare, password);
        // The QDF form without object streams writes dictionaries as plain text. In a compressed
        // object stream the searched names would not be visible and the checks below would pass
        // wrongly.
        QStringList qdf {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")};
        // The locked copy needs its password to be read, and --decrypt makes the QDF output
        // readable as well.
        if (!password.isEmpty()) {
            qdf << QStringLiteral("--password=") + password << QStringLiteral("--decrypt");
        }
        const QString uncompressed = RunQpdf(qdf << bare << QStringLiteral("-"));
        for (const char *gone : {"/Metadata", "/Producer", "/Info"}) {
            EXPECT_FALSE(uncompressed.contains(QLatin1String(gone))) << gone;
        }
        // qpdf exits with 0 here when a password is needed to open the file, so 0 is expected for
        // the encrypted round and another code for the plain one.
        const int requiresPassword
            = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), bare}).ExitCode;
        EXPECT_EQ(requiresPassword == 0, !password.isEmpty()) << "the protection stays as it was";
        // Removing the result lets the next round start without it and leaves just the sample and
        // locked.pdf for the count at the end.
        QFile::remove(bare);
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial file is left";
}

TEST_F(PdfSecurityCompressTest, EncryptedInputWithItsPasswordIsCompressedWithoutMerging)
{
    const QString locked = Path(QStringLiteral("locked.pdf"));
    PdfSecurity::Protect(WriteTestFile(m_dir, QStringLiteral("pictures.pdf"), PicturePdf(2, 300)), {}, locked,
        {.UserPassword = QStringLiteral("open"), .OwnerPassword = QStringLiteral("boss")});
    const QString output = Path(QStringLiteral("out.pdf"));
    (void)PdfSecurity::Compress(locked, QStringLiteral("open"), output, PdfCompression::Strong);
    RunQpdf({QStringLiteral("--check"), QStringLiteral("--password=open"), output});

    // EXPECT_THROW would check only the type; the catch block also compares the error code and the
    // message shown to the user.
    try {
        (void)PdfSecurity::Compress(
            locked, QStringLiteral("guess"), Path(QStringLiteral("wrong.pdf")), PdfCompression::Strong);
        ADD_FAILURE() << "compressed with a wrong password";
    } catch (const PdfException &failure) {
        EXPECT_EQ(failure.Error(), PdfError::PasswordRequired);
        EXPECT_EQ(failure.Message(), QStringLiteral("The password is not correct."));
    }
}

TEST_F(PdfSecurityCompressTest, FailedMergeLeavesTheFileAsItWas)
{
    const QString notPdf = WriteTestFile(m_dir, QStringLiteral("notes.pdf"), "no PDF here");
    // Merging only saves space, so a file it cannot read gives 0 merged pictures and no exception.
    // The bytes must be untouched and no work file may remain beside it.
    EXPECT_EQ(PdfSecurity::MergeDuplicatePictures(notPdf), 0);
    EXPECT_EQ(Bytes(notPdf), QByteArray("no PDF here"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PdfSecurityCompressTest, RemoveUnusedDropsUnreferencedObjects)
{
    const QByteArray secret = "(removed by redaction)";
    // The third argument adds an object that nothing refers to, as content cut out of a page can
    // leave behind.
    const QByteArray pdf = TextPdf({TextPage({QStringLiteral("Kept")})}, {}, {"<< /Orphan " + secret + " >>"});
    const QByteArray cleaned = PdfSecurity::RemoveUnused(pdf);
    EXPECT_FALSE(cleaned.contains("Orphan"));
    ExpectQpdfCheckPasses(WriteTestFile(m_dir, QStringLiteral("cleaned.pdf"), cleaned));
    // Unlike merging, this must not fail quietly: a caller given the input back would take it for
    // cleaned.
    EXPECT_THROW((void)PdfSecurity::RemoveUnused(QByteArray("not a PDF")), PdfException);
}

TEST(PdfImageDedupeTest, CanonicalTextReadsMergedReferencesAsTheCopyKept)
{
    // The map leads from a dropped copy to the one kept: references to object 9 become references
    // to object 6.
    const PdfImageDedupe::MergeMap map {{"9 0 R", "6 0 R"}};
    const Json first = Json::parse(R"({"/Width":4,"/SMask":"6 0 R","/Length":10,"/Decode":[0,1]})");
    // Differs from the first in key order, in /Length and in naming the dropped mask 9, none of
    // which makes it another picture.
    const Json second = Json::parse(R"({"/Decode":[0,1],"/Length":99,"/SMask":"9 0 R","/Width":4})");
    EXPECT_EQ(PdfImageDedupe::Canonical(first, map), PdfImageDedupe::Canonical(second, map));
    // Pins the exact form: keys sorted, /Length left out at the top level, references already
    // mapped and a comma after each entry.
    EXPECT_EQ(PdfImageDedupe::Canonical(first, map), R"({/Decode:[0,1,],/SMask:"6 0 R",/Width:4,})");
    // An inverted /Decode shows other colours from the same data, so it has to keep two pictures
    // apart.
    const Json other = Json::parse(R"({"/Width":4,"/SMask":"6 0 R","/Decode":[1,0]})");
    EXPECT_NE(PdfImageDedupe::Canonical(first, map), PdfImageDedupe::Canonical(other, map));
    // Below the top level /Length counts.
    EXPECT_NE(PdfImageDedupe::Canonical(Json::parse(R"({"/A":{"/Length":1}})"), map),
        PdfImageDedupe::Canonical(Json::parse(R"({"/A":{"/Length":2}})"), map));

    // "9 0 R x" only begins like a reference. Strings are matched whole, so this name is neither
    // found by Refers nor changed by Rewrite.
    const Json resources = Json::parse(R"({"/XObject":{"/Im0":"9 0 R","/Im1":"7 0 R"},"/Name":"9 0 R x"})");
    EXPECT_TRUE(PdfImageDedupe::Refers(resources, map));
    // Object 6 is the copy kept and not a key of the map, so a reference to it needs no rewriting.
    EXPECT_FALSE(PdfImageDedupe::Refers(Json::parse(R"({"/Name":"9 0 R x","/Im":"6 0 R"})"), map));
    EXPECT_EQ(PdfImageDedupe::Rewrite(resources, map),
        Json::parse(R"({"/XObject":{"/Im0":"6 0 R","/Im1":"7 0 R"},"/Name":"9 0 R x"})"));
}

TEST(PdfImageDedupeTest, PrepareMergesThreeLogosIntoTheFirstAndLeavesSinglePicturesAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logos = WriteTestFile(dir, QStringLiteral("logos.pdf"), PicturePdf(3, 40));
    const QString work = dir.filePath(QStringLiteral("work"));
    const PdfImageDedupe::Prepared prepared = PdfImageDedupe::Prepare(logos, work);
    ASSERT_TRUE(prepared.Update.has_value());
    // Merged counts the copies given up and not the pictures left: three equal logos give 2.
    EXPECT_EQ(prepared.Merged, 2);
    QFile file(*prepared.Update);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // In qpdf's JSON, "qpdf" is an array whose second element maps names such as "obj:7 0 R" to
    // objects. The update lists only the objects that change.
    const Json update = Json::parse(file.readAll().toStdString());
    // Pages two and three (objects 7 and 10) now show picture 6; page one needs no change.
    const Json &objects = update.at("qpdf").at(1);
    EXPECT_EQ(objects.size(), 2U);
    for (const char *page : {"obj:7 0 R", "obj:10 0 R"}) {
        EXPECT_EQ(objects.at(page).at("value").at("/Resources").at("/XObject").at("/Im0"), "6 0 R") << page;
    }

    const QString single = WriteTestFile(dir, QStringLiteral("single.pdf"), PicturePdf(1, 40));
    const PdfImageDedupe::Prepared none = PdfImageDedupe::Prepare(single, dir.filePath(QStringLiteral("work1")));
    EXPECT_FALSE(none.Update.has_value());
    EXPECT_EQ(none.Merged, 0);
    // With nothing to merge, no update file is written at all, which agrees with the empty Update.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("work1/update.json"))));
}

TEST(PdfImageDedupeTest, MergesPicturesWhoseMasksMergedFirstButNotOnesThatDecodeDifferently)
{
    // Pages 4 and 5 show pictures 6 and 7, page 8 shows picture 9. Pictures 6, 7 and 9 hold the
    // same data; 6 and 7 have masks 10 and 11 (equal to each other), 9 inverts its colours.
    const QByteArray data(64 * 3, '\x55');
    // One grey byte for each of 8 x 8 pixels; the pictures take three bytes per pixel, hence 64 *
    // 3 above.
    const QByteArray mask(64, '\x7f');
    const auto picture = [&](const QByteArray &extra, const QByteArray &bytes, const QByteArray &space) {
        return "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace " + space + " /BitsPerComponent 8 "
            + extra + " /Length " + QByteArray::number(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream";
    };
    const auto page = [](int content, int image) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + QByteArray::number(content)
            + " 0 R /Resources << /XObject << /Im0 " + QByteArray::number(image) + " 0 R >> >> >>";
    };
    const QByteArray draw = "q 50 0 0 50 10 10 cm /Im0 Do Q";
    const QByteArray content = "<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw + "\nendstream";
    // Objects are numbered from 1 by their place in this list, and the references are written out
    // by hand. Inserting an entry anywhere but at the end would shift the later numbers and break
    // them.
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 8 0 R] /Count 3 >>",
        content,
        page(3, 6),
        page(3, 7),
        picture("/SMask 10 0 R", data, "/DeviceRGB"),
        picture("/SMask 11 0 R", data, "/DeviceRGB"),
        page(3, 9),
        picture("/Decode [1 0 1 0 1 0]", data, "/DeviceRGB"),
        picture({}, mask, "/DeviceGray"),
        picture({}, mask, "/DeviceGray"),
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = WriteTestFile(dir, QStringLiteral("masks.pdf"), pdf);
    // Pictures 6 and 7 name different masks, so they become equal only once mask 11 reads as 10. A
    // single pass over the pictures would stop at 1; the comparison must be repeated after a
    // merge.
    EXPECT_EQ(PdfSecurity::MergeDuplicatePictures(file), 2); // 11 into 10, then 7 into 6
    ExpectQpdfCheckPasses(file);
    // Pages one and two share a picture and its mask; page three keeps its own picture.
    EXPECT_EQ(ImageObjectCount(file), 3);
    // pdfimages gives a mask its own row: pages one and two have two rows each and page three has
    // one, which makes 5 rows for 3 objects.
    EXPECT_EQ(ListPictures(file).size(), 5U);
}

namespace {

struct DuplicateCase {
    const char *Name;
    QByteArray Pdf;
    // True means only that duplicates cannot be ruled out, not that there are some.
    bool MayHave;
};

// A document whose pages 3 and 4 show pictures 5 and 6, with the given width and height entries (and
// filter) and data.
QByteArray TwoPictures(const QByteArray &first, const QByteArray &second, const QByteArray &firstData = "\x55",
    const QByteArray &secondData = "\x55")
{
    const auto picture = [](const QByteArray &size, const QByteArray &data) {
        return "<< /Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length "
            + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const auto page = [](int image) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im0 "
            + QByteArray::number(image) + " 0 R >> >> >>";
    };
    // The pages are objects 3 and 4, the pictures 5 and 6. The last entry, object 7, is the bare
    // number 1, so that a case can write its width as "7 0 R".
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        page(5), page(6), picture(first, firstData), picture(second, secondData), "1"});
}

} // namespace

// The dump that finds duplicate pictures is skipped only for a file that certainly holds none.
TEST(PdfImageDedupeTest, MayHaveDuplicatesUnlessNoTwoPicturesShareASize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A wrong true costs only a needless dump, while a wrong false leaves duplicates in the file,
    // so sizes that cannot be read count as true. JPEG data of different lengths counts as
    // different, but Flate data of different lengths can unpack to the same pixels, so its length
    // rules nothing out.
    const std::vector<DuplicateCase> cases {
        {"ThreeCopies", PicturePdf(3, 40), true},
        {"OnePicture", PicturePdf(1, 40), false},
        {"NoPictures", BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
            false},
        {"DifferentSizes", TwoPictures("/Width 1 /Height 1", "/Width 1 /Height 2"), false},
        {"SameSize", TwoPictures("/Width 1 /Height 1", "/Width 1 /Height 1"), true},
        {"SameSizeByReference", TwoPictures("/Width 7 0 R /Height 1", "/Width 1 /Height 1"), true},
        {"SizeNotANumber", TwoPictures("/Width /One /Height 1", "/Width 1 /Height 2"), true},
        {"JpegsOfOneSizeButNotOneLength",
            TwoPictures("/Width 1 /Height 1 /Filter /DCTDecode", "/Width 1 /Height 1 /Filter /DCTDecode", "ab", "abc"),
            false},
        {"JpegsOfOneLength",
            TwoPictures("/Width 1 /Height 1 /Filter /DCTDecode", "/Width 1 /Height 1 /Filter /DCTDecode", "ab", "xy"),
            true},
        {"FlateOfOneSizeButNotOneLength",
            TwoPictures("/Width 1 /Height 1 /Filter /FlateDecode", "/Width 1 /Height 1 /Filter /FlateDecode", "ab",
                "abc"),
            true},
        {"NotAPdf", "not a document", true},
    };
    for (const DuplicateCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfImageDedupe::MayHaveDuplicates(WriteTestFile(dir, QString::fromLatin1(c.Name), c.Pdf)), c.MayHave);
    }
    // Encrypted, even with an empty open password, our reader does not look inside: the dump decides.
    const QString plain = WriteTestFile(dir, QStringLiteral("plain.pdf"), PicturePdf(1, 40));
    const QString encrypted = dir.filePath(QStringLiteral("encrypted.pdf"));
    // The empty argument is the open password, so the file opens without asking yet is still
    // encrypted.
    const ProgramResult qpdf = RunProgram(QStringLiteral("qpdf"),
        {plain, QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--"), encrypted});
    ASSERT_EQ(qpdf.ExitCode, 0) << qpdf.Output.toStdString();
    // The same content gives false as the plain OnePicture case, so the answer here comes from the
    // encryption alone.
    EXPECT_TRUE(PdfImageDedupe::MayHaveDuplicates(encrypted));
    // A file that cannot be opened is answered with true as well, and not with an exception.
    EXPECT_TRUE(PdfImageDedupe::MayHaveDuplicates(dir.filePath(QStringLiteral("missing.pdf"))));
}
