/*
 * Checks the rules that move values between form fields and named form data: exporting, importing,
 * clearing, the Tab order and committing one edited field. Fields go in as plain structs, and the
 * changes come back as PdfFieldValueEdit entries that name a page and an annotation index. An edit
 * sets just one of text, checked state or option index and leaves the others empty. Much of what
 * is tested is the absence of an edit: a value that would not change, or a field that may not be
 * filled, yields none.
 */
#include "app/Reader/Forms/FieldValueRules.h"

#include <gtest/gtest.h>

using quorin::pdfengine::PdfFieldValueEdit;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::writing::PdfFieldType;
namespace Rules = lumivelle::reader::FieldValueRules;
using lumivelle::reader::FormDataValues;

namespace {

// Page is fixed at 1, which is why the expected edits below start with 1. The annotation index is
// what tells two fields of one name apart.
PdfFormField Field(PdfFieldType type, const char *name, int annot, QString value = {})
{
    PdfFormField field;
    field.Type = type;
    field.Name = QString::fromLatin1(name);
    field.AnnotIndex = annot;
    field.Page = 1;
    field.Value = std::move(value);
    return field;
}

// A toggle's state lies in Checked and its export value; Value stays empty, so a rule that read
// Value would see nothing.
PdfFormField Toggle(PdfFieldType type, const char *name, int annot, const char *exportValue, bool checked)
{
    PdfFormField field = Field(type, name, annot);
    field.ExportValue = QString::fromLatin1(exportValue);
    field.Checked = checked;
    return field;
}

PdfFormField Choice(const char *name, int annot, QStringList options, bool editable = false)
{
    // The first option is copied out as the value before the list is moved into the field; after
    // the move the list could not be relied on. An empty list gives an empty value.
    PdfFormField field = Field(PdfFieldType::ComboBox, name, annot, options.value(0));
    field.Options = std::move(options);
    field.Selected = {0};
    field.Editable = editable;
    return field;
}

FormDataValues Values(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    FormDataValues values;
    for (const auto &[name, value] : entries) {
        values.Set(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    return values;
}

// Buttons, signatures and nameless fields are left out, and names differing only in case stay
// separate. The three "Size" radio buttons give one entry with the export value of the checked
// one, "M"; a group with none checked gives "Off". A ticked box without an export value gives
// "Yes", and an unticked one gives "Off" even though its export value is "On".
TEST(FieldValueRulesTest, ExportsOneValuePerNameInFirstSeenOrder)
{
    const std::vector<PdfFormField> fields {
        Field(PdfFieldType::Text, "Name", 0, QStringLiteral("Ada")),
        Toggle(PdfFieldType::CheckBox, "Agree", 1, "", true),
        Toggle(PdfFieldType::CheckBox, "News", 2, "On", false),
        Toggle(PdfFieldType::RadioButton, "Size", 3, "S", false),
        Toggle(PdfFieldType::RadioButton, "Size", 4, "M", true),
        Toggle(PdfFieldType::RadioButton, "Size", 5, "L", false),
        Toggle(PdfFieldType::RadioButton, "None", 6, "A", false),
        Field(PdfFieldType::PushButton, "Go", 7),
        Field(PdfFieldType::Signature, "Sig", 8),
        Field(PdfFieldType::Text, "", 9, QStringLiteral("nameless")),
        Field(PdfFieldType::Text, "name", 10, QStringLiteral("lower")),
    };
    EXPECT_EQ(Rules::FormValues(fields),
        Values(
            {{"Name", "Ada"}, {"Agree", "Yes"}, {"News", "Off"}, {"Size", "M"}, {"None", "Off"}, {"name", "lower"}}));
}

TEST(FieldValueRulesTest, ImportEditsOnlyWhatChanges)
{
    struct Case {
        const char *Name;
        PdfFormField Field;
        const char *Value;
        // Empty means that the import must produce no edit for this field.
        std::optional<PdfFieldValueEdit> Expected;
    };
    const auto checked = [](int annot, bool on) {
        return PdfFieldValueEdit {1, annot, std::nullopt, on, std::nullopt};
    };
    const auto text = [](int annot, const char *value) {
        return PdfFieldValueEdit {1, annot, QString::fromUtf8(value), std::nullopt, std::nullopt};
    };
    const auto option = [](int annot, int index) {
        return PdfFieldValueEdit {1, annot, std::nullopt, std::nullopt, index};
    };
    // A check box is turned off by "false" or "off" in either case shown, by "0" or by an empty
    // value; other text turns it on, even "no". A radio button reacts only to its own export
    // value. A choice takes the index of the matching option, and text that matches none is
    // dropped unless the choice is editable, where it becomes a text edit.
    const Case cases[] = {
        {"CheckOffByFALSE", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", true), "FALSE", checked(1, false)},
        {"CheckOffByZero", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", true), "0", checked(1, false)},
        {"CheckOffByEmpty", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", true), "", checked(1, false)},
        {"CheckOffByoff", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", true), "off", checked(1, false)},
        {"CheckOnByNo", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", false), "no", checked(1, true)},
        {"CheckOnByTrueText", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", false), "true", checked(1, true)},
        {"CheckAlreadyOn", Toggle(PdfFieldType::CheckBox, "f", 1, "Yes", true), "1", std::nullopt},
        {"RadioTurnedOn", Toggle(PdfFieldType::RadioButton, "f", 2, "B", false), "B", checked(2, true)},
        {"RadioOtherValue", Toggle(PdfFieldType::RadioButton, "f", 2, "B", false), "A", std::nullopt},
        {"RadioAlreadyOn", Toggle(PdfFieldType::RadioButton, "f", 2, "B", true), "B", std::nullopt},
        {"ChoiceByOption", Choice("f", 3, {QStringLiteral("a"), QStringLiteral("b")}), "b", option(3, 1)},
        {"ChoiceSame", Choice("f", 3, {QStringLiteral("a"), QStringLiteral("b")}), "a", std::nullopt},
        {"ChoiceUnknown", Choice("f", 3, {QStringLiteral("a")}), "z", std::nullopt},
        {"EditableChoiceText", Choice("f", 3, {QStringLiteral("a")}, true), "z", text(3, "z")},
        {"TextChanged", Field(PdfFieldType::Text, "f", 4, QStringLiteral("old")), "12", text(4, "12")},
        {"TextSame", Field(PdfFieldType::Text, "f", 4, QStringLiteral("old")), "old", std::nullopt},
        {"SignatureNever", Field(PdfFieldType::Signature, "f", 5), "x", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // One field and one value at a time, so an edit can only come from the case under test.
        const std::vector<PdfFieldValueEdit> edits = Rules::EditsFor({c.Field}, Values({{"f", c.Value}}));
        EXPECT_EQ(edits, c.Expected ? std::vector {*c.Expected} : std::vector<PdfFieldValueEdit> {});
    }
    // A read-only field is skipped even though its value would change.
    PdfFormField readOnly = Field(PdfFieldType::Text, "f", 4);
    readOnly.ReadOnly = true;
    EXPECT_TRUE(Rules::EditsFor({readOnly}, Values({{"f", "x"}})).empty());
    // Names match by exact case: data for "f" does not reach the field "F".
    EXPECT_TRUE(Rules::EditsFor({Field(PdfFieldType::Text, "F", 4)}, Values({{"f", "x"}})).empty());
}

// Only two of the seven fields give an edit: the filled text and the ticked box. Radio buttons and
// choices keep their selection, and the read-only text keeps its value.
TEST(FieldValueRulesTest, ClearEmptiesTextAndUnticksBoxesOnly)
{
    PdfFormField locked = Field(PdfFieldType::Text, "Locked", 5, QStringLiteral("keep"));
    locked.ReadOnly = true;
    const std::vector<PdfFormField> fields {Field(PdfFieldType::Text, "Name", 0, QStringLiteral("Ada")),
        Field(PdfFieldType::Text, "Empty", 1), Toggle(PdfFieldType::CheckBox, "On", 2, "Yes", true),
        Toggle(PdfFieldType::CheckBox, "Off", 3, "Yes", false), Toggle(PdfFieldType::RadioButton, "R", 4, "A", true),
        locked, Choice("C", 6, {QStringLiteral("a")})};
    // The text edit holds an empty string, which means "set to nothing"; an empty optional there
    // would mean "leave the text alone".
    EXPECT_EQ(Rules::ClearEdits(fields),
        (std::vector<PdfFieldValueEdit> {
            {1, 0, QString(), std::nullopt, std::nullopt}, {1, 2, std::nullopt, false, std::nullopt}}));
    // An already empty text and an unticked box have nothing to clear, so no edit is made.
    EXPECT_TRUE(Rules::ClearEdits({fields[1], fields[3]}).empty());
}

TEST(FieldValueRulesTest, TabVisitsFillableFieldsRowByRowLeftToRight)
{
    // All fields share annotation index 0, so the order is compared by name.
    const auto at = [](PdfFieldType type, const char *name, double left, double top) {
        PdfFormField field = Field(type, name, 0);
        field.Left = left;
        field.Top = top;
        return field;
    };
    PdfFormField readOnly = at(PdfFieldType::Text, "ReadOnly", 0, 800);
    readOnly.ReadOnly = true;
    // 701 and 699 round (× 0.25) to the same row; 690 is the next one down.
    const std::vector<PdfFormField> order = Rules::TabOrder({at(PdfFieldType::Text, "Below", 10, 690),
        at(PdfFieldType::Text, "Right", 300, 699), at(PdfFieldType::ComboBox, "Left", 50, 701),
        at(PdfFieldType::CheckBox, "Box", 0, 750), readOnly, at(PdfFieldType::ListBox, "Top", 400, 760)});
    QStringList names;
    for (const PdfFormField &field : order) {
        names.append(field.Name);
    }
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Below")}));
}

// CommitEdit gets both the typed text and the chosen index, and the kind of field decides which
// one counts.
TEST(FieldValueRulesTest, CommitWritesOnlyAChangedValue)
{
    const PdfFormField text = Field(PdfFieldType::Text, "t", 1, QStringLiteral("same"));
    EXPECT_FALSE(Rules::CommitEdit(text, QStringLiteral("same"), -1));
    EXPECT_EQ(Rules::CommitEdit(text, QStringLiteral("new"), -1),
        (PdfFieldValueEdit {1, 1, QStringLiteral("new"), std::nullopt, std::nullopt}));
    const PdfFormField choice = Choice("c", 2, {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_FALSE(Rules::CommitEdit(choice, QStringLiteral("a"), 0));
    // An index of -1 means that no option is chosen, which must not be written as a change.
    EXPECT_FALSE(Rules::CommitEdit(choice, QStringLiteral("a"), -1));
    // For a fixed list the index alone counts: the text still says "a", yet option 1 is written.
    EXPECT_EQ(
        Rules::CommitEdit(choice, QStringLiteral("a"), 1), (PdfFieldValueEdit {1, 2, std::nullopt, std::nullopt, 1}));
    const PdfFormField editable = Choice("c", 2, {QStringLiteral("a")}, true);
    // In an editable choice, typed text that matches no option is written as text, although the
    // index still points at the old option.
    EXPECT_EQ(Rules::CommitEdit(editable, QStringLiteral("typed"), 0),
        (PdfFieldValueEdit {1, 2, QStringLiteral("typed"), std::nullopt, std::nullopt}));
}

} // namespace
