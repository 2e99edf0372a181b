/*
 * Checks what can be asked of an edit without applying it: its pages, whether it is a redaction or
 * a form edit, and its name. It also fixes the font names and default values the edit types
 * produce.
 */
#include "engine/edits/PdfPageEdit.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

TEST(PdfPageEditTest, KnowsThePagesOfEveryKind)
{
    // A mark and a field specification carry their page inside themselves, so Pages has to look
    // into them instead of reading a member of the edit.
    auto mark = std::make_shared<PdfMark>();
    mark->Page = 4;
    writing::PdfFieldSpec spec;
    spec.Page = 6;
    struct Case {
        const char *Name;
        PdfPageEdit Edit;
        std::vector<int> Pages;
        bool Redaction;
        bool Form;
    };
    // The crop's pages come back as given, in order and with the duplicate 2. Removing hidden
    // content names no page, yet it counts as a redaction, so an empty list does not mean that the
    // kind is neutral.
    const Case cases[] = {
        {"Crop", PdfCropEdit{{2, 1, 2}}, {2, 1, 2}, false, false},
        {"AddText", PdfAddTextEdit{.Page = 3}, {3}, false, false},
        {"Mark", PdfMarkEdit{mark}, {4}, false, false},
        {"FieldCreate", writing::PdfFieldCreateEdit{spec}, {6}, false, true},
        {"FieldDelete", writing::PdfFieldDeleteEdit{1, 0}, {1}, false, true},
        {"Redact", PdfRedactEdit{.Page = 5}, {5}, true, false},
        {"ApplyRedactions", PdfApplyRedactionsEdit{{0, 1}}, {0, 1}, true, false},
        {"RemoveHidden", PdfRemoveHiddenEdit{}, {}, true, false},
        {"Content", PdfContentEdit{.Page = 3}, {3}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Pages(c.Edit), c.Pages);
        EXPECT_EQ(IsRedaction(c.Edit), c.Redaction);
        EXPECT_EQ(IsFormEdit(c.Edit), c.Form);
    }
    EXPECT_EQ(EditName(PdfPageEdit{PdfRemoveHiddenEdit{}}), QStringLiteral("PdfRemoveHiddenEdit"));
}

TEST(PdfPageEditTest, ChoosesStandardFontsAndFreshContentEditDefaults)
{
    struct Case {
        PdfFontFamily Font;
        bool Bold;
        bool Italic;
        const char *Name;
    };
    // The cast value 9 yields the Helvetica name and still honours the bold flag.
    const Case cases[] = {
        {PdfFontFamily::Sans, false, false, "Helvetica"},
        {PdfFontFamily::Serif, true, true, "Times-BoldItalic"},
        {PdfFontFamily::Mono, false, true, "Courier-Oblique"},
        {static_cast<PdfFontFamily>(9), true, false, "Helvetica-Bold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfAddTextEdit edit;
        edit.Font = c.Font;
        edit.Bold = c.Bold;
        edit.Italic = c.Italic;
        EXPECT_EQ(edit.FontName(), QString::fromLatin1(c.Name));
    }
    // An index of -1 keeps a new edit from pointing at the first object, as 0 would.
    const PdfContentEdit fresh{.Page = 3};
    EXPECT_EQ(fresh.Action, PdfContentAction::Delete);
    EXPECT_EQ(fresh.Index, -1);
    EXPECT_TRUE(fresh.Box.empty());
    EXPECT_FALSE(fresh.Image.has_value());
    // Equality goes by value: two edits built separately from the same data are equal.
    EXPECT_EQ(PdfPageEdit(fresh), PdfPageEdit(PdfContentEdit{.Page = 3}));
}
