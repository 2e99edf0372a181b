/*
 * Pins down the rules for placing and naming new form fields: reading a typed size, finding a free
 * name or choice, placing a copy, and mapping tool numbers to field types. The rules are free
 * functions that get their whole input as arguments, so the tests need no document or reader. Sets
 * of taken names stand for the fields that already exist.
 */
#include "app/Reader/Forms/FieldDesignRules.h"

#include <QLocale>

#include <gtest/gtest.h>

using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::writing::PdfFieldType;
namespace Rules = lumivelle::reader::FieldDesignRules;

namespace {

QSet<QString> Names(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *name : names) {
        set.insert(QString::fromUtf8(name));
    }
    return set;
}

TEST(FieldDesignRulesTest, ParsesSizesBetween4And2000)
{
    // The default locale is fixed for the process, so number reading and writing here don't depend
    // on the machine's settings.
    QLocale::setDefault(QLocale::c());
    // Both numbers must lie within 4 to 2000, ends included, and exactly two are needed. Decimals
    // and exponents count as numbers (2e1 is 20), but a thousands comma does not.
    const std::pair<const char *, std::optional<QSizeF>> cases[] = {
        {"200x30", QSizeF(200, 30)},
        {"200X30", QSizeF(200, 30)},
        {"200;30", QSizeF(200, 30)},
        {"200 × 30", QSizeF(200, 30)},
        {"200*30", QSizeF(200, 30)},
        {"200   30", QSizeF(200, 30)},
        {" 180.5 × 2e1 ", QSizeF(180.5, 20)},
        {"4 2000", QSizeF(4, 2000)},
        {"200", std::nullopt},
        {"1 2 3", std::nullopt},
        {"3 × 20", std::nullopt},
        {"2001 × 20", std::nullopt},
        {"1,000 × 20", std::nullopt},
        {"abc × 20", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Rules::TryParseSize(QString::fromUtf8(text)), expected);
    }
    // A half is not rounded up here: 20.5 is shown as 20.
    EXPECT_EQ(Rules::SizeText(180.4, 20.5), QStringLiteral("180 × 20"));
}

TEST(FieldDesignRulesTest, ProposesFreeNamesAndChoices)
{
    // The lowest free number wins, so the gap at 2 is filled before 4 is tried.
    EXPECT_EQ(Rules::FreeName(QStringLiteral("Text"), Names({"Text1", "Text3"}), 1, 10000), QStringLiteral("Text2"));
    const QSet<QString> nine = Names({"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9"});
    // A copy drops the trailing digits and any space before them, then counts up from 2 until a
    // name is free. "Total 7" thus becomes "Total2", although "Total1" is free too. A name made
    // only of digits keeps them all as its stem, so "12" becomes "122".
    const struct {
        const char *Name;
        QSet<QString> Taken;
        const char *Copy;
    } copies[] = {{"Text1", Names({"Text1", "Text2"}), "Text3"}, {"Text9", nine, "Text10"},
        {"12", Names({"12"}), "122"}, {"Name", Names({"Name"}), "Name2"}, {"Total 7", Names({"Total 7"}), "Total2"}};
    for (const auto &c : copies) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Rules::CopyName(QString::fromUtf8(c.Name), c.Taken), QString::fromUtf8(c.Copy));
    }
    const auto choice = [](int number) { return QStringLiteral("Choice %1").arg(number); };
    EXPECT_EQ(Rules::FreeChoice(choice, Names({"Choice 1"})), QStringLiteral("Choice 2"));
    // A document saves "Choice 1" as the state "Choice1": that value is taken as well.
    EXPECT_EQ(Rules::FreeChoice(choice, Names({"Choice1", "Choice 2"})), QStringLiteral("Choice 3"));
    // With the numbers 1 to 1000 all taken the search ends without a result, so a caller must
    // handle an empty optional.
    QSet<QString> all;
    for (int number = 1; number <= 1000; ++number) {
        all.insert(choice(number));
    }
    EXPECT_FALSE(Rules::FreeChoice(choice, all));
}

TEST(FieldDesignRulesTest, CopiesGoBelowElseToTheRight)
{
    PdfFormField field;
    field.Left = 50;
    field.Right = 230;
    field.Bottom = 600;
    field.Top = 620;
    // The copy keeps the size and leaves a gap of 8: its top is 600 - 8 = 592 and its bottom 592 -
    // 20 = 572.
    EXPECT_EQ(Rules::CopyRect(field), (PdfRect {50, 572, 230, 592}));
    field.Bottom = 20;
    field.Top = 40;
    // Below, the bottom would be 20 - 28 = -8, off the page, so the copy starts at 230 + 8 = 238
    // and keeps its width of 180.
    EXPECT_EQ(Rules::CopyRect(field), (PdfRect {238, 20, 418, 40}));
}

TEST(FieldDesignRulesTest, MapsToolsToTypesAndClickSizes)
{
    EXPECT_EQ(Rules::FieldTypeOf(13), PdfFieldType::Text);
    EXPECT_EQ(Rules::FieldTypeOf(15), PdfFieldType::RadioButton);
    EXPECT_EQ(Rules::FieldTypeOf(18), PdfFieldType::Signature);
    // A number that is no field tool falls back to Text, so IsFieldTool has to be asked first
    // where the difference matters.
    EXPECT_EQ(Rules::FieldTypeOf(3), PdfFieldType::Text);
    EXPECT_FALSE(Rules::IsFieldTool(12));
    EXPECT_TRUE(Rules::IsFieldTool(17));
    EXPECT_EQ(Rules::ClickSize(PdfFieldType::CheckBox), QSizeF(14, 14));
    EXPECT_EQ(Rules::ClickSize(PdfFieldType::ListBox), QSizeF(160, 70));
    EXPECT_EQ(Rules::PrefixKey(PdfFieldType::ComboBox), QStringLiteral("pdf.field.prefix.combobox"));
}

} // namespace
