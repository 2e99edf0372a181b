/*
 * Appends incremental updates to PDF files and checks the result both with outside programs and by
 * reopening it with PdfFile. A PdfUpdate is made from an opened file, collects added and replaced
 * objects, and Write returns the original bytes followed by the new objects and a cross-reference
 * section. The parameterised test runs one annotation through several file kinds, encrypted ones
 * included. The writer tests below pin exact output: numbering, subsections, line ends, which
 * strings are encrypted, and which objects get rewritten.
 */
#include "engine/writing/PdfUpdate.h"

#include "engine/writing/PdfEncryption.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfParser.h"
#include "tests/engine/writing/WritingTestSupport.h"
#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace quorin::pdfengine::writing {
namespace {

using namespace vellix::testing::writing;
using vellix::testing::RunProgram;

// The letters outside ASCII make the string take its UTF-16 form, so the note also tests encoding
// on the way out and decoding on the way back.
const QString noteText = QStringLiteral("Gr\u00FC\u00DFe, Welt");

// Make is called when the test runs, not when the suite is registered, so qpdf is not started
// merely to list the tests. XrefStream states what the input is expected to be, and the test
// asserts it before going on.
struct UpdateCase {
    const char *Name;
    std::function<QByteArray()> Make;
    QString Password; // empty for an unencrypted file
    bool XrefStream;
};

// Without a password the option is left out altogether instead of being passed empty.
QStringList PasswordArguments(const QString &password)
{
    return password.isEmpty() ? QStringList {} : QStringList {QStringLiteral("--password=") + password};
}

// Maps the empty marker to no password at all, which is a different argument from an empty
// password.
std::optional<QString> PasswordOf(const UpdateCase &c)
{
    return c.Password.isEmpty() ? std::nullopt : std::optional<QString>(c.Password);
}

// Builds a new dictionary on each call, so tests do not share a note that an update might hold on
// to.
std::shared_ptr<PdfDictionary> Note()
{
    auto note = std::make_shared<PdfDictionary>();
    note->Set(QStringLiteral("Type"), std::make_shared<PdfName>(QStringLiteral("Annot")))
        .Set(QStringLiteral("Subtype"), std::make_shared<PdfName>(QStringLiteral("Text")))
        .Set(QStringLiteral("Rect"), std::make_shared<PdfArray>(std::vector<PdfObjectPtr> {
                                         PdfNumber::Of(10), PdfNumber::Of(10), PdfNumber::Of(30), PdfNumber::Of(30)}))
        .Set(QStringLiteral("Contents"), PdfString::Text(noteText));
    return note;
}

// The trailer dictionary written at the very end of an update.
QString LastTrailer(const QByteArray &pdf)
{
    // The last trailer in the file is the update's own; those of earlier sections come before it.
    // This works for classic cross-reference tables, as a cross-reference stream has no trailer
    // keyword.
    const qsizetype trailer = pdf.lastIndexOf("trailer\n");
    const qsizetype start = pdf.indexOf("<<", trailer);
    PdfParser parser(pdf, qint32(start));
    return parser.Read(0)->ToString();
}

// Test listings show the case's name rather than its bytes.
void PrintTo(const UpdateCase &c, std::ostream *out)
{
    *out << c.Name;
}

class PdfUpdateTest : public ::testing::TestWithParam<UpdateCase>
{
};

TEST_P(PdfUpdateTest, AppendedUpdateKeepsTheOriginalAndPassesQpdf)
{
    const UpdateCase &c = GetParam();
    const QByteArray original = c.Make();
    const PdfFile file(original, PasswordOf(c));
    // If qpdf produced the other kind of cross-reference, the case would pass without testing what
    // its name promises, so the test stops here.
    ASSERT_EQ(file.UsesXrefStream(), c.XrefStream);
    PdfUpdate update(file);
    // Add comes first because it assigns the object number that the page's annotation list has to
    // refer to.
    const auto note = update.Add(Note());
    const auto page = file.PageReferences().at(0);
    update.AddAnnotation(*page, note);
    const QByteArray output = update.Write();

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    WriteBytes(in, original);
    WriteBytes(out, output);
    // cmp is limited to the length of the original, so exit code 0 means that all its bytes are
    // unchanged at the front of the output.
    const auto prefix =
        RunProgram(QStringLiteral("cmp"), {QStringLiteral("-n"), QString::number(original.size()), in, out});
    EXPECT_EQ(prefix.ExitCode, 0) << prefix.Output.toStdString();

    // qpdf has a separate non-zero exit code for warnings, so 0 also rules out a file that it had
    // to repair.
    const auto check =
        RunProgram(QStringLiteral("qpdf"), PasswordArguments(c.Password) << QStringLiteral("--check") << out);
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const auto xref =
        RunProgram(QStringLiteral("qpdf"), PasswordArguments(c.Password) << QStringLiteral("--show-xref") << out);
    // The search starts behind the original, so that an older object cannot match, but the result
    // counts from the start of the file, as cross-reference offsets do.
    const qsizetype noteOffset = output.indexOf(QByteArray::number(note->Number()) + " 0 obj\n", original.size());
    EXPECT_TRUE(
        xref.Output.contains(QStringLiteral("%1/0: uncompressed; offset = %2").arg(note->Number()).arg(noteOffset)))
        << xref.Output.toStdString();
    const auto json =
        RunProgram(QStringLiteral("qpdf"), PasswordArguments(c.Password)
                                               << QStringLiteral("--json=2") << QStringLiteral("--json-key=qpdf")
                                               << QStringLiteral("--json-object=%1").arg(note->Number()) << out);
    // In its JSON, qpdf marks Unicode strings with "u:". Finding the text there means that another
    // program could decrypt and decode it.
    EXPECT_TRUE(json.Output.contains(QStringLiteral("\"/Contents\": \"u:") + noteText)) << json.Output.toStdString();

    if (!c.Password.isEmpty()) {
        // The update is encrypted under the file's own security handler, which stays as it was.
        const QStringList show = PasswordArguments(c.Password) << QStringLiteral("--show-encryption");
        // The list is copied first, because appending with << changes its left operand and show is
        // needed for both files.
        const auto before = RunProgram(QStringLiteral("qpdf"), QStringList(show) << in);
        const auto after = RunProgram(QStringLiteral("qpdf"), QStringList(show) << out);
        EXPECT_EQ(after.ExitCode, 0) << after.Output.toStdString();
        // Compares the first four lines of qpdf's report, fields 0 to 3 when split at line feeds.
        EXPECT_EQ(after.Output.section(u'\n', 0, 3), before.Output.section(u'\n', 0, 3));
    }

    const PdfFile updated(output, PasswordOf(c));
    const auto annots = As<PdfArray>(updated.Resolve(updated.Dict(page)->Get(u"Annots")));
    ASSERT_TRUE(annots);
    // A new annotation goes to the end of the page's list, so the last item must be the note.
    const auto last = As<PdfReference>(annots->Items().back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Number(), note->Number());
    EXPECT_EQ(As<PdfString>(updated.Dict(last)->Get(u"Contents"))->Decode(), noteText);
    const std::vector<qint32> added = updated.ObjectsWrittenAfter(original.size());
    EXPECT_NE(std::find(added.begin(), added.end(), note->Number()), added.end());
    // Adding an annotation concerns the page or its array; the catalog must not be written again.
    EXPECT_EQ(std::find(added.begin(), added.end(), updated.Root()->Number()), added.end());
}

// The inputs vary the cross-reference kind, the cipher and which password opens the file: AES-128
// uses the owner password, the other encrypted cases the user password. Case names become part of
// the test names, so GoogleTest needs them unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PdfUpdateTest,
    ::testing::Values(
        UpdateCase {"ClassicXref", [] { return OnePagePdf(); }, {}, false},
        UpdateCase {"XrefStream", [] { return Qpdf(OnePagePdf(), {"--object-streams=generate"}); }, {}, true},
        UpdateCase {"EncryptedRc4",
                    [] {
                        // RC4 counts as weak, so qpdf wants --allow-weak-crypto before it writes
                        // such a file.
                        return Qpdf(OnePagePdf(),
                                    {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--"});
                    },
                    QStringLiteral("user"), false},
        UpdateCase {"EncryptedAes128",
                    [] {
                        return Qpdf(OnePagePdf(), {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"});
                    },
                    QStringLiteral("owner"), false},
        UpdateCase {
            "EncryptedAes256XrefStream",
            [] {
                // Object streams can be listed only by a cross-reference stream, so this case
                // joins that format with encryption.
                return Qpdf(OnePagePdf(), {"--object-streams=generate", "--encrypt", "user", "owner", "256", "--"});
            },
            QStringLiteral("user"), true},
        UpdateCase {"RealWorldFile", [] { return RealWorldPdfs().at(0).second; }, {}, false}),
    [](const ::testing::TestParamInfo<UpdateCase> &info) { return std::string(info.param.Name); });

// Returns the builder with objects 1 to 3 but no cross-reference data, so a test can add objects
// from 4 on before it closes the file. The extra bytes are spliced into the dictionaries just
// before their closing brackets.
PdfBuilder Document(const QByteArray &catalogExtra = {}, const QByteArray &pageExtra = {})
{
    PdfBuilder pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R" + catalogExtra + ">>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]" + pageExtra + ">>");
    return pdf;
}

TEST(PdfUpdateWriterTest, NumbersNewObjectsFromSizeAndSplitsSubsections)
{
    PdfBuilder pdf = Document();
    pdf.Object(5, "(five)");
    // Size is 10 although the highest object is 5. New numbers start from Size, so the first added
    // object is 10, not 6.
    pdf.ClassicXref("/Size 10/Root 1 0 R/Info 5 0 R");
    const PdfFile file(pdf.Bytes());

    PdfUpdate adding(file);
    EXPECT_EQ(adding.Add(PdfNumber::Of(1))->Number(), 10);
    EXPECT_EQ(adding.Add(PdfNumber::Of(2))->Number(), 11);
    const QByteArray added = adding.Write();
    // The two new objects are neighbours and share one subsection, "10 2". The highest number is
    // then 11, which makes the new Size 12.
    EXPECT_TRUE(added.sliced(pdf.Bytes().size()).contains("xref\n10 2\n"));
    EXPECT_EQ(LastTrailer(added), QStringLiteral("<</Root 1 0 R/Info 5 0 R/Prev %1/Size 12>>").arg(file.StartXref()));

    PdfUpdate replacing(file);
    // 3, 5 and 10 are not consecutive, so three subsections of one entry each are expected.
    // Replacing existing objects does not raise Size; the added object 10 makes it 11.
    replacing.Replace(3, PdfNumber::Of(3));
    replacing.Replace(5, PdfNumber::Of(5));
    replacing.Replace(5, PdfNumber::Of(55)); // the later call wins
    (void)replacing.Add(PdfNumber::Of(10));
    // Takes Info out of the new trailer. Object 5, which it pointed to, is still written because
    // it was replaced explicitly.
    replacing.SetDropInfo(true);
    const QByteArray replaced = replacing.Write();
    const QByteArray tail = replaced.sliced(pdf.Bytes().size());
    const qsizetype xref = tail.indexOf("xref\n");
    // The searches begin at the table, so digits in the object bodies before it cannot match.
    EXPECT_TRUE(tail.indexOf("3 1\n", xref) > 0 && tail.indexOf("5 1\n", xref) > 0 && tail.indexOf("10 1\n", xref) > 0);
    EXPECT_TRUE(tail.contains("5 0 obj\n55\nendobj\n"));
    EXPECT_EQ(LastTrailer(replaced), QStringLiteral("<</Root 1 0 R/Prev %1/Size 11>>").arg(file.StartXref()));
    for (const QByteArray &line : tail.sliced(xref).split('\n')) {
        if (line.endsWith(" n\r")) {
            // Splitting took the line feed away, hence the one added back. Readers find entries by
            // multiplying, so a different length would shift those that follow.
            EXPECT_EQ(line.size() + 1, 20); // every entry is 20 bytes with its line end
        }
    }
}

TEST(PdfUpdateWriterTest, SeparatesTheUpdateFromTheOriginalEndOnlyWhenNeeded)
{
    PdfBuilder pdf = Document();
    pdf.ClassicXref("/Size 4/Root 1 0 R");
    // The builder's file ends in a line feed. Swapping it for a carriage return or cutting it off
    // gives the other two endings; the update adds a line feed only where neither is present, so
    // that its first object starts on a new line.
    QByteArray endsWithCr = pdf.Bytes();
    endsWithCr.chop(1);
    endsWithCr.append('\r');
    QByteArray noEndOfLine = pdf.Bytes();
    noEndOfLine.chop(1);
    struct Case {
        const char *Name;
        QByteArray Input;
        QByteArray Between;
    };
    for (const Case &c : {Case {"CarriageReturn", endsWithCr, ""}, Case {"NoEndOfLine", noEndOfLine, "\n"},
                          Case {"LineFeed", pdf.Bytes(), ""}}) {
        SCOPED_TRACE(c.Name);
        const PdfFile file(c.Input);
        PdfUpdate update(file);
        (void)update.Add(PdfNumber::Of(7));
        const QByteArray output = update.Write();
        EXPECT_TRUE(output.sliced(c.Input.size()).startsWith(c.Between + "4 0 obj\n7\nendobj\n"));
    }
}

TEST(PdfUpdateWriterTest, EndsAnXrefStreamFileWithAStreamThatListsItself)
{
    // The new object takes number 20 from Size, and the cross-reference stream itself takes 21.
    PdfBuilder pdf = Document();
    pdf.XrefStream(4, "/Size 20/Root 1 0 R");
    const PdfFile file(pdf.Bytes());
    PdfUpdate update(file);
    EXPECT_EQ(update.Add(PdfNumber::Of(1))->Number(), 20);
    const QByteArray output = update.Write();
    const auto stream = As<PdfStream>(PdfFile(output).Get(21));
    ASSERT_TRUE(stream);
    // Widths 1, 4 and 2 make rows of 7 bytes. There are two rows, one for object 20 and one for
    // the stream itself, so 14 bytes, Index [20 2] and Size 22.
    EXPECT_EQ(stream->Data().size(), 14);
    EXPECT_EQ(stream->Dictionary()->ToString(),
              QStringLiteral("<</Root 1 0 R/Prev %1/Type /XRef/Size 22/Index [20 2]/W [1 4 2]/Length 14>>")
                  .arg(file.StartXref()));
    const auto check = QpdfInspect(output, {QStringLiteral("--check")});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

TEST(PdfUpdateWriterTest, EncryptsNewStringsButNotRawSyntax)
{
    const QByteArray encrypted =
        Qpdf(OnePagePdf(), {"--allow-weak-crypto", "--encrypt", "u", "o", "128", "--use-aes=n", "--"});
    const PdfFile file(encrypted, QStringLiteral("u"));
    PdfUpdate update(file);
    auto dictionary = std::make_shared<PdfDictionary>();
    // Both entries belong to one new object, which shows that encryption is decided per value: the
    // PdfString is encrypted, the PdfRaw is written exactly as given.
    dictionary->Set(QStringLiteral("Name"), PdfString::Text(QStringLiteral("Plain name")))
        .Set(QStringLiteral("Contents"), std::make_shared<PdfRaw>(QStringLiteral("<00000000>")));
    const auto reference = update.Add(dictionary);
    const QByteArray output = update.Write();
    // Limits the searches to the appended bytes, so the original's content cannot affect them.
    const QByteArray tail = output.sliced(encrypted.size());
    EXPECT_FALSE(tail.contains("Plain name"));
    EXPECT_TRUE(tail.contains("/Contents <00000000>"));
    // RC4 is deterministic, so the bytes show that the new object's own number keyed the string.
    const QByteArray expected = file.Security()->EncryptString("Plain name", reference->Number(), 0).toHex().toUpper();
    EXPECT_TRUE(tail.contains("/Name <" + expected + ">"));
    // Decrypting with the same password must give the text back, which checks the reading side
    // against the writing side.
    const PdfFile reopened(output, QStringLiteral("u"));
    EXPECT_EQ(As<PdfString>(reopened.Dict(reference)->Get(u"Name"))->Decode(), QStringLiteral("Plain name"));
}

TEST(PdfUpdateWriterTest, AddsAnnotationsToAnIndirectArrayByReplacingOnlyTheArray)
{
    // The page refers to its annotations through object 4, so that array can change without
    // touching the page.
    PdfBuilder pdf = Document({}, "/Annots 4 0 R");
    pdf.Object(4, "[]");
    pdf.ClassicXref("/Size 5/Root 1 0 R");
    const PdfFile file(pdf.Bytes());
    PdfUpdate update(file);
    const auto note = update.Add(Note());
    update.AddAnnotation(PdfReference(3, 0), note);
    const PdfFile updated(update.Write());
    // Object 4 is the array and 5 the note. Page 3 is absent from the list because its reference
    // to the array still holds.
    EXPECT_EQ(updated.ObjectsWrittenAfter(pdf.Bytes().size()), (std::vector<qint32> {4, 5}));
    EXPECT_EQ(updated.Get(4)->ToString(), QStringLiteral("[5 0 R]"));

    // A second update can be made from the same file. Object 9 does not exist in it, and the call
    // throws instead of creating a page.
    PdfUpdate missing(file);
    try {
        missing.AddAnnotation(PdfReference(9, 0), note);
        FAIL() << "a missing page was accepted";
    } catch (const core::InvalidDataException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The page was not found."));
    }
}

TEST(PdfUpdateWriterTest, AddsFieldsAndListsQualifiedNames)
{
    PdfBuilder pdf = Document();
    pdf.Object(4, "<</T(a)/Kids[5 0 R]>>")
        .Object(5, "<</T(b)/Parent 4 0 R/Kids[6 0 R]>>")
        .Object(6, "<</Subtype/Widget/Parent 5 0 R>>");
    pdf.ClassicXref("/Size 7/Root 1 0 R");
    const PdfFile file(pdf.Bytes());
    PdfUpdate update(file);
    // The field objects exist, but names are collected from the catalog's form, and this catalog
    // has none yet.
    EXPECT_TRUE(update.FieldNames().isEmpty());
    // The callback receives the form dictionary for further entries. Fields is already in it by
    // then, as the entry order in the expected catalog shows.
    update.AddFields({std::make_shared<PdfReference>(4, 0)},
                     [](PdfDictionary &form) { form.Set(QStringLiteral("SigFlags"), PdfNumber::Of(3)); });
    const QByteArray output = update.Write();
    const PdfFile updated(output);
    // The new form is written inside the catalog, so object 1 is the only one in the update.
    EXPECT_EQ(updated.ObjectsWrittenAfter(pdf.Bytes().size()), (std::vector<qint32> {1}));
    EXPECT_EQ(updated.Get(1)->ToString(),
              QStringLiteral("<</Type /Catalog/Pages 2 0 R/AcroForm <</Fields [4 0 R]/SigFlags 3>>>>"));
    // Names are joined with dots from the top field down: a, then a.b. Object 6 has no T, being
    // only the widget of b, and adds no name.
    EXPECT_EQ(PdfUpdate(updated).FieldNames(), (QSet<QString> {QStringLiteral("a"), QStringLiteral("a.b")}));
    const auto check = QpdfInspect(output, {QStringLiteral("--check")});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

} // namespace
} // namespace quorin::pdfengine::writing

namespace quorin::pdfengine::writing {
namespace {

// A file may be encrypted while its metadata stays readable. An update has to follow that choice,
// because a reader will not decrypt the metadata and would otherwise show garbled bytes.
TEST(PdfUpdateWriterTest, KeepsMetadataInTheClearWhereTheFileDoes)
{
    const QByteArray xml = "<x:xmpmeta>new</x:xmpmeta>";
    const QByteArray encrypted =
        Qpdf(Fixture(QStringLiteral("javascript-open-action.pdf")),
             {"--allow-weak-crypto", "--encrypt", "u", "o", "128", "--use-aes=n", "--cleartext-metadata", "--"});
    const PdfFile file(encrypted, QStringLiteral("u"));
    EXPECT_FALSE(file.Security()->EncryptMetadata());
    const auto catalog = file.Dict(file.Root());
    const auto metadata = As<PdfStream>(file.Resolve(catalog->Get(u"Metadata")));
    ASSERT_TRUE(metadata);
    // Decode must leave this stream undecrypted, even though the file has a key.
    EXPECT_EQ(file.Decode(*metadata), QByteArray("<x:xmpmeta>hidden</x:xmpmeta>\n"));

    PdfUpdate update(file);
    auto dictionary = std::make_shared<PdfDictionary>();
    dictionary->Set(QStringLiteral("Type"), std::make_shared<PdfName>(QStringLiteral("Metadata")))
        .Set(QStringLiteral("Subtype"), std::make_shared<PdfName>(QStringLiteral("XML")));
    const auto added = update.Add(std::make_shared<PdfStream>(dictionary, xml));
    // The catalog that belongs to the opened file is copied before the change, so file keeps
    // describing the original.
    auto changed = catalog->Copy();
    changed->Set(QStringLiteral("Metadata"), added);
    update.Replace(file.Root()->Number(), changed);
    const QByteArray output = update.Write();
    // The XML must stand in the appended part as plain bytes.
    EXPECT_TRUE(output.sliced(encrypted.size()).contains(xml));
    const QpdfReport shown =
        QpdfInspect(output, {QStringLiteral("--password=u"), QStringLiteral("--show-object=%1").arg(added->Number()),
                             QStringLiteral("--filtered-stream-data")});
    // qpdf is given the password here, so it would decrypt the stream if the file told it to.
    // Getting the same XML shows that the written bytes agree with the file's encryption settings.
    EXPECT_EQ(shown.Output.toUtf8(), xml);
}

} // namespace
} // namespace quorin::pdfengine::writing
