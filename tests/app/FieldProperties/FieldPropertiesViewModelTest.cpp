/*
 * Checks the rules of the field properties model without opening a window: which names it accepts,
 * how it splits the text of choices, how it loads a field and describes it again, and when it
 * signals. A model is built from a type, a starting name, the names in use and a flag that is true
 * for a new field. Edits then go in through the setters, and the outcome is read from the problem
 * text, the OK command and the result of ToSpec.
 */
#include "app/FieldProperties/FieldPropertiesViewModel.h"

#include "tests/app/kit/StringTables.h"
#include "tests/ui/SignalCounter.h"
#include "ui/RelayCommand.h"

#include <gtest/gtest.h>

using lumivelle::forms::FieldPropertiesViewModel;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::writing::PdfFieldType;
using vellix::testing::SignalCounter;

namespace {

class FieldPropertiesViewModelTest : public ::testing::Test
{
protected:
    // Runs once before the first test; the name problems are compared as English text, which comes
    // from these tables.
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    // Includes Total, the own name in the cases that edit an existing field, so the model has to
    // exempt that name itself.
    static QSet<QString> Names() { return {QStringLiteral("Total"), QStringLiteral("Tax"), QStringLiteral("Text1")}; }
};

TEST_F(FieldPropertiesViewModelTest, NameRulesInTheirOrder)
{
    struct Case {
        const char *Name;
        PdfFieldType Type;
        const char *Own; // the field's own name when it exists already, else null
        const char *Typed;
        // Empty when the name is acceptable.
        const char *Problem;
    };
    // " Total " is trimmed to the field's own name and passes although Names() holds it. "total"
    // passes because names are compared with their letter case. A radio button may take a used
    // name, since buttons of one group share it, but the rule about dots still holds for it.
    const Case cases[] = {
        {"FreeNewName", PdfFieldType::Text, nullptr, "Text2", ""},
        {"Blank", PdfFieldType::Text, nullptr, "   ", "Give the field a name."},
        {"Dot", PdfFieldType::Text, nullptr, "a.b", "A field name cannot contain a dot."},
        {"TakenByAnother", PdfFieldType::Text, nullptr, "Text1", "Another field already has this name."},
        {"OwnNameKept", PdfFieldType::Text, "Total", " Total ", ""},
        {"RenamedOntoAnother", PdfFieldType::Text, "Total", "Tax", "Another field already has this name."},
        {"OtherLetterCase", PdfFieldType::Text, "Total", "total", ""},
        {"RadioJoinsAGroup", PdfFieldType::RadioButton, nullptr, "Tax", ""},
        {"RadioStillNeedsNoDot", PdfFieldType::RadioButton, nullptr, "a.b", "A field name cannot contain a dot."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // "New" is not in Names(), so a problem can come only from the typed name.
        FieldPropertiesViewModel model(c.Type, QString::fromUtf8(c.Own ? c.Own : "New"), Names(), c.Own == nullptr);
        model.SetName(QString::fromUtf8(c.Typed));
        EXPECT_EQ(model.NameProblem(), QString::fromUtf8(c.Problem));
        // Text and radio fields have no choices to fill in, so here the name alone decides whether
        // OK can run.
        EXPECT_EQ(model.OkCommand()->CanExecute(), QString::fromUtf8(c.Problem).isEmpty());
    }
}

TEST_F(FieldPropertiesViewModelTest, ChoicesNeedAtLeastOneLine)
{
    FieldPropertiesViewModel list(PdfFieldType::ListBox, QStringLiteral("List1"), Names(), true);
    // Once trimmed, no line has text left, so there is no choice at all.
    list.SetOptionsText(QStringLiteral("\n  \r\n"));
    EXPECT_FALSE(list.OkCommand()->CanExecute());
    // Missing choices block OK without being reported as a problem with the name.
    EXPECT_FALSE(list.HasNameProblem());
    // Both kinds of line ending split the text; lines are trimmed and empty ones dropped, but
    // order and duplicates stay, giving A, B, A.
    list.SetOptionsText(QStringLiteral("A\r\n\r\n  B  \r\nA"));
    EXPECT_TRUE(list.OkCommand()->CanExecute());
    EXPECT_EQ(list.Options(), (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(FieldPropertiesViewModelTest, LoadsAFieldAndBuildsItsDescription)
{
    PdfFormField field;
    field.Name = QStringLiteral("Size");
    field.Type = PdfFieldType::ComboBox;
    field.Tooltip = QStringLiteral("Pick one");
    field.Required = true;
    field.Options = {QStringLiteral("x"), QStringLiteral("y")};
    FieldPropertiesViewModel combo(field.Type, field.Name, Names(), false);
    combo.LoadFrom(field);
    EXPECT_EQ(combo.OptionsText(), QStringLiteral("x\ny"));
    // The loaded field sets no export value, so the model shows "Yes".
    EXPECT_EQ(combo.ExportValue(), QStringLiteral("Yes"));
    const auto spec = combo.ToSpec(2, PdfRect {1, 2, 3, 4}, QString());
    EXPECT_EQ(spec.Name, QStringLiteral("Size"));
    EXPECT_EQ(spec.Page, 2);
    EXPECT_EQ(spec.Rect, (PdfRect {1, 2, 3, 4}));
    EXPECT_EQ(spec.Tooltip, QStringLiteral("Pick one"));
    EXPECT_TRUE(spec.Required);
    EXPECT_EQ(spec.Options, (QStringList {QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(spec.ExportValue, QStringLiteral("Yes"));

    // ToSpec trims the name and the export value: " Agree " becomes "Agree" and "  On " becomes
    // "On".
    FieldPropertiesViewModel check(PdfFieldType::CheckBox, QStringLiteral(" Agree "), Names(), true);
    check.SetExportValue(QStringLiteral("  On "));
    check.SetOptionsText(QStringLiteral("ignored"));
    const auto checkSpec = check.ToSpec(0, {}, QString());
    EXPECT_EQ(checkSpec.Name, QStringLiteral("Agree"));
    EXPECT_EQ(checkSpec.ExportValue, QStringLiteral("On"));
    // For a type without choices the options are absent altogether, not an empty list.
    EXPECT_FALSE(checkSpec.Options.has_value());

    FieldPropertiesViewModel text(PdfFieldType::Text, QStringLiteral("Text2"), Names(), true);
    text.SetOptionsText(QStringLiteral("a\nb"));
    text.SetExportValue(QStringLiteral("On"));
    // An invalid QVariant, meaning no number, ends up as font size 0 in the spec.
    text.SetFontSizeValue(QVariant());
    const auto textSpec = text.ToSpec(0, {}, QString());
    // "On" was set above, but a text field has no use for an export value and its spec keeps
    // "Yes".
    EXPECT_EQ(textSpec.ExportValue, QStringLiteral("Yes"));
    EXPECT_FALSE(textSpec.Options.has_value());
    EXPECT_EQ(textSpec.FontSize, 0);
    EXPECT_TRUE(text.IsText());
    EXPECT_FALSE(text.IsChoice() || text.IsToggle());
}

TEST_F(FieldPropertiesViewModelTest, NotifiesOnlyRealChangesAndOkAccepts)
{
    FieldPropertiesViewModel model(PdfFieldType::Text, QStringLiteral("Text2"), Names(), true);
    const SignalCounter names(&model, &FieldPropertiesViewModel::NameChanged);
    const SignalCounter problems(&model, &FieldPropertiesViewModel::NameProblemChanged);
    const SignalCounter tooltips(&model, &FieldPropertiesViewModel::TooltipChanged);
    const SignalCounter closes(&model, &FieldPropertiesViewModel::closeRequested);
    // Setting the same name, or a null tooltip over an empty one, must not signal.
    model.SetName(QStringLiteral("Text2"));
    model.SetTooltip(QString());
    EXPECT_EQ(names.count() + problems.count() + tooltips.count(), 0);
    model.SetName(QStringLiteral("Text3"));
    EXPECT_EQ(names.count(), 1);
    // Signalled along with the name although both names are free and the problem text stays empty.
    EXPECT_EQ(problems.count(), 1);

    model.CancelCommand()->Execute();
    EXPECT_FALSE(model.Accepted());
    model.OkCommand()->Execute();
    EXPECT_TRUE(model.Accepted());
    // Cancel and OK both ask to close; only Accepted tells them apart.
    EXPECT_EQ(closes.count(), 2);
}

} // namespace
