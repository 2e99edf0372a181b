/*
 * Pins the JSON text that PdfFormJson writes for form fields, and what it accepts or rejects when
 * reading that text back. One test compares whole strings, so key order and omitted defaults count
 * as part of the format; another sends a list out and back and compares the fields by value. The
 * remaining tests feed hand-written JSON to the readers and expect either tolerant results, such
 * as an unknown type number, or an InvalidDataException.
 */
#include "engine/forms/PdfFormJson.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorin::pdfengine;
using writing::PdfFieldType;

namespace {

// The page is left unset, so the exact-text test can show that a member at its default is not
// written. 650.5 beside the whole-numbered edges shows that a fraction is kept while 150 is
// printed without a decimal point.
PdfFormField CheckedBox()
{
    PdfFormField field;
    field.Name = QStringLiteral("agree");
    field.Type = PdfFieldType::CheckBox;
    field.AnnotIndex = 2;
    field.Left = 150;
    field.Bottom = 650.5;
    field.Right = 165;
    field.Top = 665;
    field.Value = QStringLiteral("Yes");
    field.ExportValue = QStringLiteral("Yes");
    field.Checked = true;
    return field;
}

} // namespace

TEST(PdfFormJsonTest, WritesACheckBoxWithItsMembersInOrderAndNoDefaults)
{
    EXPECT_EQ(PdfFormJson::ToJson(CheckedBox()),
        QStringLiteral("{\"name\":\"agree\",\"tooltip\":\"\",\"type\":\"CheckBox\",\"annotIndex\":2,\"left\":150,"
                       "\"bottom\":650.5,\"right\":165,\"top\":665,\"value\":\"Yes\",\"exportValue\":\"Yes\","
                       "\"checked\":true,\"options\":[],\"selected\":[],\"isToggle\":true}"));
    // Strings and arrays are written even when empty, while the type, numbers and flags vanish at
    // their defaults. A reader therefore has to supply those defaults itself when a key is
    // missing.
    EXPECT_EQ(PdfFormJson::ToJson(PdfFormField()),
        QStringLiteral("{\"name\":\"\",\"tooltip\":\"\",\"value\":\"\",\"exportValue\":\"\",\"options\":[],"
                       "\"selected\":[]}"));
}

TEST(PdfFormJsonTest, RoundTripsAListWithEveryMemberSet)
{
    PdfFormField list;
    list.Name = QStringLiteral("form.langs");
    list.Tooltip = QStringLiteral("Languages \"you\" know");
    list.Type = PdfFieldType::ListBox;
    list.Page = 3;
    list.AnnotIndex = 7;
    list.Left = -1.25;
    list.Bottom = 2;
    list.Right = 3;
    list.Top = 4;
    list.Value = QStringLiteral("Ελληνικά");
    // The empty choice in the middle must survive the trip: Selected holds positions, so index 2
    // means "Go" only while the empty entry keeps its place at index 1.
    list.Options = {QStringLiteral("Ελληνικά"), QString(), QStringLiteral("Go")};
    list.Selected = {0, 2};
    list.ReadOnly = list.Required = list.Multiline = list.Password = list.Editable = list.MultiSelect = true;
    const std::vector<PdfFormField> fields {list, CheckedBox(), PdfFormField()};

    const QString json = PdfFormJson::ToJson(fields);
    // The closing brace is part of the search text. It proves that isChoice is the last key for a
    // list and that a false isToggle is left out.
    EXPECT_TRUE(json.contains(QStringLiteral("\"multiSelect\":true,\"isChoice\":true}")));
    EXPECT_EQ(PdfFormJson::ListFromJson(json), fields);
}

// A number outside the known types falls back to Unknown, whereas an unknown type name is an
// error, as the "Slider" case of the next test shows.
TEST(PdfFormJsonTest, ReadsTypesByNameOrNumberAndIgnoresTheComputedKeys)
{
    struct Case {
        const char *Name;
        const char *Json;
        PdfFieldType Type;
    };
    const Case cases[] = {
        {"ByName", R"({"type":"RadioButton"})", PdfFieldType::RadioButton},
        {"ByNumber", R"({"type":5})", PdfFieldType::ListBox},
        {"UnknownNumber", R"({"type":42})", PdfFieldType::Unknown},
        {"Absent", R"({"isChoice":true,"isToggle":true,"somethingElse":[1]})", PdfFieldType::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfFormField field = PdfFormJson::FieldFromJson(QString::fromUtf8(c.Json));
        EXPECT_EQ(field.Type, c.Type);
        // Both answers must follow from the type alone. In the "Absent" case the JSON claims
        // isChoice and isToggle are true, yet the field has to report false for both because its
        // type is Unknown.
        EXPECT_EQ(field.IsChoice(), c.Type == PdfFieldType::ListBox);
        EXPECT_EQ(field.IsToggle(), c.Type == PdfFieldType::RadioButton);
    }
}

TEST(PdfFormJsonTest, NullIsAnEmptyListAndMalformedTextIsInvalidData)
{
    EXPECT_TRUE(PdfFormJson::ListFromJson(QStringLiteral("null")).empty());
    EXPECT_TRUE(PdfFormJson::ListFromJson(QStringLiteral("[]")).empty());
    // Each text breaks a different layer: the syntax, the outer array, an element that is not an
    // object, an unknown type name, a string where a number belongs, and a number among the option
    // strings.
    for (const char *bad :
        {"not json", "{}", "[1]", R"([{"type":"Slider"}])", R"([{"page":"one"}])", R"([{"options":[1]}])"}) {
        SCOPED_TRACE(bad);
        // The handler is written out because the message is compared too. An exception of another
        // type is not caught here and so fails the test.
        try {
            (void)PdfFormJson::ListFromJson(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted";
        } catch (const quorin::core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("The form-field list is not valid."));
        }
    }
}

TEST(PdfFormJsonTest, NumbersOutsideTheirMembersRangeAreInvalidDataAndFractionsAreCut)
{
    // The list comes from the worker process: a number no int holds must fail
    // cleanly rather than convert with undefined behaviour or wrap around.
    for (const char *bad : {R"([{"page":1e300}])", R"([{"annotIndex":-3e9}])", R"([{"selected":[1e300]}])",
             R"([{"selected":[0,4294967296]}])", R"([{"page":9223372036854775808}])", R"([{"selected":1}])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)PdfFormJson::ListFromJson(QString::fromUtf8(bad)), quorin::core::InvalidDataException);
    }
    // The limits of int itself are still accepted, so the range check has to be inclusive at both
    // ends. A fraction is cut rather than rounded, which turns 2.9 into page 2 and not 3.
    const PdfFormField field = PdfFormJson::FieldFromJson(
        QStringLiteral(R"({"page":2.9,"annotIndex":-2147483648,"selected":[1,2147483647]})"));
    EXPECT_EQ(field.Page, 2);
    EXPECT_EQ(field.AnnotIndex, std::numeric_limits<int>::min());
    EXPECT_EQ(field.Selected, (std::vector<int>{1, std::numeric_limits<int>::max()}));
}
