/*
 * Checks how links are added to a page, read back and deleted through PdfDocument. Edits go in
 * through Apply and results come out through GetLinks; where the stored form matters, the saved
 * file is also read through qpdf's JSON, independently of the reader under test. Refusals are
 * recognised by the exact message of the PdfException. Each test gets its own temporary folder
 * from the fixture.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "platform/core/Json.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// The box is left, bottom, right, top. As a plain vector it can also hold too few numbers, which
// the refusal test uses.
PdfContentEdit AddLink(const QString &uri, std::vector<double> box = {100, 100, 200, 120})
{
    PdfContentEdit edit{.Page = 0};
    edit.Action = PdfContentAction::AddLink;
    edit.Uri = uri;
    edit.Box = std::move(box);
    return edit;
}

// The index counts the entries of the page's /Annots array, not just its links: a test below
// passes 3 to mean a widget.
PdfContentEdit DeleteLink(int index)
{
    PdfContentEdit edit{.Page = 0};
    edit.Action = PdfContentAction::DeleteLink;
    edit.Index = index;
    return edit;
}

// Walks the whole tree and keeps the string values of "/URI" keys. In an action's "/S": "/URI" the
// word is a value and not a key, so it is not collected.
void CollectUris(const quorin::core::Json &json, QStringList &uris)
{
    if (json.is_object()) {
        for (const auto &[key, value] : json.items()) {
            if (key == "/URI" && value.is_string()) {
                uris.push_back(QString::fromStdString(value.get<std::string>()));
            } else {
                CollectUris(value, uris);
            }
        }
    } else if (json.is_array()) {
        for (const auto &value : json) {
            CollectUris(value, uris);
        }
    }
}

// Every /URI of the file's objects as qpdf reads them, in object order.
QStringList QpdfUris(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
    QStringList uris;
    // The second element of the "qpdf" array maps object names to objects. If it is absent or the
    // output is no JSON, at() or parse() throws and the test fails, instead of comparing an empty
    // list.
    CollectUris(quorin::core::Json::parse(result.Output.toStdString()).at("qpdf").at(1), uris);
    return uris;
}

class PdfLinksTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;

    // An accepted edit is recorded without ending the test, so a caller's loop goes on to its next
    // address.
    void ExpectRefused(PdfDocument &document, const PdfContentEdit &edit, const QString &message)
    {
        try {
            document.Apply({edit});
            ADD_FAILURE() << "accepted: " << edit.Uri.toStdString();
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
};

} // namespace

TEST_F(PdfLinksTest, AddsWebAndMailLinksInTheirNormalisedForm)
{
    const auto document = PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("in.pdf"), OnePagePdf("0 g")));
    // Outer spaces go, scheme and host become lower case, the path keeps its case, and a bare host
    // gets a closing slash. The mail link's area of 2 by 2 points is still large enough; the next
    // test has 1.5 refused.
    document->Apply({AddLink(QStringLiteral("  HTTPS://EXAMPLE.org/Path?q=1 ")),
                     AddLink(QStringLiteral("mailto:someone@example.org"), {10, 10, 12, 12}),
                     AddLink(QStringLiteral("http://example.net"))});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    // The "u:" is qpdf's mark for a text string and not part of the address.
    EXPECT_EQ(QpdfUris(saved), (QStringList{QStringLiteral("u:https://example.org/Path?q=1"),
                                            QStringLiteral("u:mailto:someone@example.org"),
                                            QStringLiteral("u:http://example.net/")}));
    // Each link is an object of its own that the page's list refers to ("7 0 R"), not a dictionary in it.
    const auto json = quorin::core::Json::parse(
        RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json"), saved}).Output.toStdString());
    const std::string page = json.at("pages").at(0).at("object").get<std::string>();
    const auto &annotations = json.at("qpdf").at(1).at("obj:" + page).at("value").at("/Annots");
    ASSERT_EQ(annotations.size(), 3U);
    for (const auto &annotation : annotations) {
        EXPECT_TRUE(annotation.is_string()) << annotation.dump();
    }
    const std::vector<PdfLinkInfo> links = PdfDocument::Open(saved)->GetLinks(0);
    ASSERT_EQ(links.size(), 3U);
    EXPECT_EQ(links[0], (PdfLinkInfo{.AnnotIndex = 0, .Left = 100, .Bottom = 100, .Right = 200, .Top = 120,
                                     .Uri = QStringLiteral("https://example.org/Path?q=1")}));
}

TEST_F(PdfLinksTest, RefusesOtherSchemesRelativeAddressesAndTinyAreas)
{
    const auto document = PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("in.pdf"), OnePagePdf("0 g")));
    const QString address = QStringLiteral("Enter a web address starting with https:// (or a mailto: address).");
    for (const char *uri : {"ftp://example.org/file", "example.org/page", "javascript:alert(1)", "file:///etc/passwd",
                            "https://", ""}) {
        SCOPED_TRACE(uri);
        ExpectRefused(*document, AddLink(QString::fromLatin1(uri)), address);
    }
    // One area is 1.5 points wide, the next lacks its right and top edges; both count as not
    // drawn.
    ExpectRefused(*document, AddLink(QStringLiteral("https://example.org/"), {100, 100, 101.5, 120}),
                  QStringLiteral("Draw the area of the link first."));
    ExpectRefused(*document, AddLink(QStringLiteral("https://example.org/"), {100, 100}),
                  QStringLiteral("Draw the area of the link first."));
    // The refused edits all went to this one document, so a link left behind by any of them would
    // show.
    EXPECT_TRUE(document->GetLinks(0).empty());
}

TEST_F(PdfLinksTest, ReadsDestinationsAndAddressesOfExistingLinks)
{
    // In turn: a web link whose rectangle names its corners in reverse, a link to a named
    // destination, a link action without an address, and a form widget, which must not be listed.
    const std::vector<QByteArray> extra{
        "<< /Type /Annot /Subtype /Link /Rect [200 150 100 100] "
        "/A << /S /URI /URI (https://example.org/\xC3\xA9t\xC3\xA9) >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest /Third >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [0 0 10 10] >>",
    };
    // Pages 4, 6 and 8 (TextPdf numbering); the annotations are objects 10 to 13.
    const QByteArray catalogExtra = "/Names << /Dests << /Names [(Third) [8 0 R /Fit]] >> >>";
    QByteArray pdf = TextPdf({TextPage(QStringList{QStringLiteral("One")}),
                              TextPage(QStringList{QStringLiteral("Two")}),
                              TextPage(QStringList{QStringLiteral("Three")})},
                             catalogExtra, extra);
    // Object 5 is the content of the first page only, so no other page gets the annotations.
    pdf.replace("/Contents 5 0 R", "/Contents 5 0 R /Annots [10 0 R 11 0 R 12 0 R 13 0 R]");
    const auto document = PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("links.pdf"), pdf));
    const std::vector<PdfLinkInfo> links = document->GetLinks(0);
    ASSERT_EQ(links.size(), 3U);
    EXPECT_EQ(links[0], (PdfLinkInfo{.AnnotIndex = 0, .Left = 100, .Bottom = 100, .Right = 200, .Top = 150,
                                     .Uri = QStringLiteral("https://example.org/\u00E9t\u00E9")}));
    // The name Third leads through the catalog's name tree to object 8, the third page, hence
    // index 2. A link without an address is still listed, with no target either.
    EXPECT_EQ(links[1].TargetPage, 2);
    EXPECT_TRUE(links[2].Uri.isEmpty());
    EXPECT_EQ(links[2].TargetPage, -1);

    try {
        document->Apply({DeleteLink(3)});
        FAIL() << "a widget was deleted as a link";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("That link is no longer on the page."));
    }
    document->Apply({DeleteLink(1)});
    const std::vector<PdfLinkInfo> after = document->GetLinks(0);
    ASSERT_EQ(after.size(), 2U);
    // The link without an address has moved from index 2 to 1, so indexes read before a deletion
    // must not be used after it.
    EXPECT_EQ(after[1].AnnotIndex, 1);
    EXPECT_TRUE(after[1].Uri.isEmpty());
}
