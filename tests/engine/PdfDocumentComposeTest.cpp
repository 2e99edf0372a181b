/*
 * Tests the two ways to rearrange pages by a plan: changing a document in place, and composing a
 * new one from several sources. Most tests build small documents whose pages carry their own
 * label, apply a plan, and read the order back from the page texts. Rotations and sizes are read
 * by pdfinfo from a saved copy, and qpdf checks the structure of several results. Plan entries
 * give the source, the zero-based page and the clockwise quarter turns; blank pages add a width
 * and a height.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/PdfPagePlan.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

using Plan = std::vector<PdfPagePlan>;

// A document whose page i reads label + (i + 1), so that page order can be read back.
std::unique_ptr<PdfDocument> Labelled(const QString &label, int pages, int rotate = 0, const QByteArray &catalogExtra = {})
{
    std::vector<TextPage> content;
    for (int i = 0; i < pages; ++i) {
        TextPage page({QStringLiteral("%1%2").arg(label).arg(i + 1)});
        page.Rotate = rotate;
        content.push_back(std::move(page));
    }
    return PdfDocument::OpenBytes(TextPdf(content, catalogExtra));
}

// A blank page gives an empty string, so it still holds its place in the list.
QStringList PageTexts(const PdfDocument &document)
{
    QStringList texts;
    for (int i = 0; i < document.PageCount(); ++i) {
        texts.append(document.GetPageText(i).trimmed());
    }
    return texts;
}

// Goes through a saved file and pdfinfo, so the values are those another reader sees after saving,
// not the state the engine holds in memory.
std::vector<int> Rotations(const PdfDocument &document)
{
    QTemporaryDir dir;
    std::vector<int> rotations;
    for (const PdfInfoPage &page : PdfInfoPages(SaveDocument(document, dir, QStringLiteral("r.pdf")))) {
        rotations.push_back(page.Rotation);
    }
    return rotations;
}

// Runs the action and returns a copy of the exception, so the caller can examine its message and
// parameter afterwards. An exception of another type passes through and fails the test in gtest.
// When nothing is thrown, the failure is recorded and an exception is still returned, because the
// function has to return something.
template<typename Exception, typename Action>
Exception Caught(Action action)
{
    try {
        action();
    } catch (const Exception &error) {
        return error;
    }
    ADD_FAILURE() << "nothing was thrown";
    return Exception(QStringLiteral(""), QStringLiteral(""));
}

} // namespace

TEST(PdfDocumentComposeTest, InPlaceDeletesAndReordersPages)
{
    QTemporaryDir dir;
    const auto document = Labelled(QStringLiteral("Page"), 3);
    // Pages the plan leaves out are deleted: of the indexes 0, 1 and 2 it names 2 and then 0, so
    // Page2 goes and Page3 comes first.
    EXPECT_TRUE(document->TryApplyPlanInPlace({{0, 2, 0}, {0, 0, 0}}));
    EXPECT_EQ(PageTexts(*document), (QStringList{QStringLiteral("Page3"), QStringLiteral("Page1")}));
    ExpectQpdfCheckPasses(SaveDocument(*document, dir, QStringLiteral("out.pdf")));
}

// A plan that in-place editing cannot carry out must be refused as a whole. The page texts are
// compared after each refusal to show that no part of it was applied first.
TEST(PdfDocumentComposeTest, PlansThatCannotRunInPlaceLeaveTheDocumentAlone)
{
    struct Case {
        const char *Name;
        Plan Plan;
    };
    // The document has pages 0 to 2, so 3 is the first index outside. In place there is only
    // source 0, which makes source 1 a foreign document.
    const Case cases[] = {
        {"Empty", {}},
        {"PageTwice", {{0, 0, 0}, {0, 0, 0}}},
        {"BlankPage", {{0, 0, 0}, PdfPagePlan::BlankPage(100, 100)}},
        {"OtherSource", {{1, 0, 0}}},
        {"PageOutside", {{0, 3, 0}}},
        {"NegativePage", {{0, -1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new document for each case, so that a change made by one plan cannot hide in the next.
        const auto document = Labelled(QStringLiteral("Page"), 3);
        EXPECT_FALSE(document->TryApplyPlanInPlace(c.Plan));
        EXPECT_EQ(PageTexts(*document),
                  (QStringList{QStringLiteral("Page1"), QStringLiteral("Page2"), QStringLiteral("Page3")}));
    }
}

TEST(PdfDocumentComposeTest, QuarterTurnsAddToTheRotationModuloFour)
{
    struct Case {
        const char *Name;
        int Rotate;
        int QuarterTurns;
        int Expected;
    };
    // Worked out in degrees: 90 - 90 = 0; 0 + 5 * 90 = 450, which is 90 after a full turn; 270 +
    // 180 = 450, again 90.
    const Case cases[] = {
        {"MinusOneFromNinety", 90, -1, 0},
        {"FiveFromZero", 0, 5, 90},
        {"TwoFromTwoSeventy", 270, 2, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto inPlace = Labelled(QStringLiteral("P"), 1, c.Rotate);
        ASSERT_TRUE(inPlace->TryApplyPlanInPlace({{0, 0, c.QuarterTurns}}));
        EXPECT_EQ(Rotations(*inPlace), std::vector<int>{c.Expected});

        // The same turn through Compose, since both ways must arrive at the same rotation.
        const auto source = Labelled(QStringLiteral("P"), 1, c.Rotate);
        const auto composed = PdfDocument::Compose({source.get()}, {{0, 0, c.QuarterTurns}});
        EXPECT_EQ(Rotations(*composed), std::vector<int>{c.Expected});
    }
}

TEST(PdfDocumentComposeTest, ComposesRunsOfSourcesDuplicatesAndClampedBlankPages)
{
    const auto a = Labelled(QStringLiteral("A"), 2);
    const auto b = Labelled(QStringLiteral("B"), 2);
    // The sources alternate at first, so each run is one page long; then A1 comes twice in a row,
    // although it was already used. The last entry asks for a blank page 1 wide and 20000 high
    // with a quarter turn, and comes out as 3 by 14400 with rotation 0.
    const auto composed = PdfDocument::Compose(
        {a.get(), b.get()},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {PdfPagePlan::Blank, 0, 1, 1, 20000}});
    EXPECT_EQ(PageTexts(*composed), (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2"),
                                                 QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("A1"),
                                                 QString()}));
    QTemporaryDir dir;
    const QString path = SaveDocument(*composed, dir, QStringLiteral("out.pdf"));
    ExpectQpdfCheckPasses(path);
    EXPECT_EQ(PdfInfoPages(path).back(), (PdfInfoPage{3, 14400, 0})); // clamped, never rotated
    EXPECT_EQ(PageTexts(*a), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")})); // sources unchanged
}

TEST(PdfDocumentComposeTest, RefusesBadPlansWithTheirMessages)
{
    const auto a = Labelled(QStringLiteral("A"), 3);
    const auto b = Labelled(QStringLiteral("B"), 1);
    const std::vector<const PdfDocument *> sources{a.get(), b.get()};
    struct Case {
        const char *Name;
        Plan Plan;
        QString Message;
    };
    // Sources 0 and 1 exist, so 2 is the first unknown one; it follows a valid entry to show that
    // later entries are checked too. The long plan has exactly one entry more than the limit.
    const Case cases[] = {
        {"Empty", {}, QStringLiteral("A document needs at least one page.")},
        {"TooLong", Plan(PdfDocument::MaxComposedPages + 1, PdfPagePlan{0, 0, 0}),
         QStringLiteral("At most 100000 pages can be composed.")},
        {"UnknownSourceAfterARun", {{0, 0, 0}, {2, 0, 0}}, QStringLiteral("Unknown source 2.")},
        {"NegativeSource", {{-2, 0, 0}}, QStringLiteral("Unknown source -2.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto error = Caught<quorin::core::ArgumentException>([&] { (void)PdfDocument::Compose(sources, c.Plan); });
        // Only the beginning is compared, so the message may carry further text after it.
        EXPECT_TRUE(error.Message().startsWith(c.Message)) << error.Message().toStdString();
        EXPECT_EQ(error.ParamName(), QStringLiteral("plan"));
    }
    // The bad entry comes last, after valid pages from both sources. Source b has one page, so
    // index 1 is missing; the message counts from 1 and calls it page 2.
    try {
        (void)PdfDocument::Compose(sources, {{0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
        ADD_FAILURE() << "expected PageNotFound";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("Page 2 does not exist."));
    }
    // A null source is refused even though the plan never uses it.
    EXPECT_THROW((void)PdfDocument::Compose({a.get(), nullptr}, {{0, 0, 0}}), quorin::core::ArgumentNullException);
}

TEST(PdfDocumentComposeTest, AcceptsThePlanOfTheLargestSize)
{
    // The counterpart of the TooLong case: a plan exactly at the limit is accepted. Blank pages
    // need no source, so the list of sources may be empty.
    const auto composed = PdfDocument::Compose({}, Plan(PdfDocument::MaxComposedPages, PdfPagePlan::BlankPage(10, 10)));
    EXPECT_EQ(composed->PageCount(), PdfDocument::MaxComposedPages);
}

TEST(PdfDocumentComposeTest, CarriesTheViewerPreferencesOfTheFirstSource)
{
    const auto first = Labelled(QStringLiteral("A"), 1, 0, "/ViewerPreferences << /HideToolbar true /Direction /R2L >>");
    const auto second = Labelled(QStringLiteral("B"), 1, 0, "/ViewerPreferences << /HideMenubar true >>");
    // The plan starts with a page of the second source, which shows that "first" means the order
    // of the sources and not that of the pages.
    const auto composed = PdfDocument::Compose({first.get(), second.get()}, {{1, 0, 0}, {0, 0, 0}});
    // Reads the saved bytes at the level of PDF objects, where the entries of the catalog can be
    // looked up directly.
    const quorin::pdfengine::writing::PdfFile file(SavedBytes(*composed));
    const auto catalog = file.Dict(file.Root());
    ASSERT_TRUE(catalog);
    const auto preferences = file.Dict(catalog->Get(u"ViewerPreferences"));
    ASSERT_TRUE(preferences);
    EXPECT_TRUE(preferences->Has(u"HideToolbar"));
    EXPECT_EQ(preferences->NameOf(u"Direction"), QStringLiteral("R2L"));
    EXPECT_FALSE(preferences->Has(u"HideMenubar"));
}

TEST(PdfDocumentComposeTest, ImportPagesCopiesARangeOrEveryPage)
{
    const auto source = Labelled(QStringLiteral("S"), 3);
    const auto target = Labelled(QStringLiteral("T"), 1);
    // The page range counts from 1 while the insert position counts from 0: pages S1 and S3 go in
    // front of T1.
    target->ImportPages(*source, QStringLiteral("1,3"), 0);
    EXPECT_EQ(PageTexts(*target), (QStringList{QStringLiteral("S1"), QStringLiteral("S3"), QStringLiteral("T1")}));
    // Without a range all three pages are added at the end: 3 + 3 = 6, with S3 last at index 5.
    target->ImportPages(*source);
    EXPECT_EQ(target->PageCount(), 6);
    EXPECT_EQ(target->GetPageText(5).trimmed(), QStringLiteral("S3"));
    try {
        target->ImportPages(*source, QStringLiteral("9"));
        ADD_FAILURE() << "expected PageNotFound";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("Could not import pages \"9\"."));
    }
    // The failed import must not have added pages.
    EXPECT_EQ(target->PageCount(), 6);
}

// Two files made by other producers: pages with duplicates, turns and blank pages; the result must
// pass qpdf's check and show pdfinfo the planned pages.
TEST(PdfDocumentComposeTest, ComposesRealFilesThatCheckersAccept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = RealPdf(dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    const QString second = RealPdf(dir, QStringLiteral("shared-mime-info/shared-mime-info-spec.pdf"));
    const std::vector<PdfInfoPage> firstPages = PdfInfoPages(first);
    const std::vector<PdfInfoPage> secondPages = PdfInfoPages(second);
    // The expected list below reads firstPages[2] and secondPages[1], so the test has to stop here
    // if the files are shorter.
    ASSERT_GE(firstPages.size(), 3u);
    ASSERT_GE(secondPages.size(), 2u);
    const auto a = PdfDocument::Open(first);
    const auto b = PdfDocument::Open(second);

    const Plan plan{{0, 0, 0}, {0, 0, 1},   PdfPagePlan::BlankPage(300, 400), {1, 1, 0},
                    {1, 0, 3}, {0, 2, -2}, {PdfPagePlan::Blank, 0, 1, 1, 20000}};
    const auto composed = PdfDocument::Compose({a.get(), b.get()}, plan);
    const QString output = SaveDocument(*composed, dir, QStringLiteral("composed.pdf"));
    ExpectQpdfCheckPasses(output);

    // C++ keeps the sign of a remainder, so a negative turn could give a negative rotation: (0 -
    // 180) % 360 is -180. That is why the plan's -2 is expected as a turn of 2, which ends at the
    // same angle.
    const auto turned = [](PdfInfoPage page, int quarterTurns) {
        page.Rotation = (page.Rotation + 90 * quarterTurns) % 360;
        return page;
    };
    // One entry for each plan entry, in the same order. A turn changes only the rotation; the
    // width and height that pdfinfo reports stay those of the unturned page.
    const std::vector<PdfInfoPage> expected{
        firstPages[0],  turned(firstPages[0], 1), {300, 400, 0}, secondPages[1], turned(secondPages[0], 3),
        turned(firstPages[2], 2), {3, 14400, 0}};
    EXPECT_EQ(PdfInfoPages(output), expected);
    EXPECT_EQ(PdfInfoValue(output, QStringLiteral("Pages")), QStringLiteral("7"));
}

// Reordering a file in place keeps what composing would drop: its outline and embedded files.
TEST(PdfDocumentComposeTest, InPlaceReorderOfARealFileKeepsItsOtherContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString original = RealPdf(dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    const QString note = WriteTestFile(dir, QStringLiteral("note.txt"), "kept with the file\n");
    // qpdf writes the original with the note attached to this new file, so the document under test
    // has both an outline and an embedded file.
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    (void)RunQpdf({original, QStringLiteral("--add-attachment"), note, QStringLiteral("--"), source});

    const auto document = PdfDocument::Open(source);
    const int pages = document->PageCount();
    const QString firstText = document->GetPageText(0);
    const std::size_t outline = document->GetOutline().size();
    // With an empty outline the comparison at the end would hold without proving anything.
    ASSERT_GT(outline, 0u);
    // Swaps the first two pages and then lists the others unchanged, because a page missing from
    // the plan would be deleted.
    Plan plan{{0, 1, 0}, {0, 0, 0}};
    for (int i = 2; i < pages; ++i) {
        plan.push_back({0, i, 0});
    }
    ASSERT_TRUE(document->TryApplyPlanInPlace(plan));
    const QString output = SaveDocument(*document, dir, QStringLiteral("reordered.pdf"));
    ExpectQpdfCheckPasses(output);

    // The checks run on the reopened file, so they cover what was really written. The former first
    // page is now at index 1.
    const auto reopened = PdfDocument::Open(output);
    EXPECT_EQ(reopened->PageCount(), pages);
    EXPECT_EQ(reopened->GetPageText(1), firstText);
    EXPECT_EQ(reopened->GetOutline().size(), outline);
    EXPECT_TRUE(RunQpdf({QStringLiteral("--list-attachments"), output}).contains(QStringLiteral("note.txt")));
}
