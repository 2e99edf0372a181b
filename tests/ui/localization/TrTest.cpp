/*
 * Checks that QML texts bound through Tr follow the localizer when its language changes, without
 * loading the view again. The tables are added first, then the view is loaded in English, switched
 * to French and switched back.
 */
#include "tests/ui/QmlHarness.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"

#include <gtest/gtest.h>

using quorin::localization::Localizer;
using quorin::localization::StringTable;
using vellix::testing::QmlHarness;

namespace {

TEST(TrTest, ABoundLabelShowsTheNewLanguageAtOnce)
{
    Localizer &localizer = Localizer::Current();
    // No table has tr.nowhere, which the second label asks for on purpose.
    localizer.AddTables({StringTable::Parse(QStringLiteral("en"), QStringLiteral(R"({"tr.greeting":"Hello","tr.files":{"one":"{0} file","other":"{0} files"}})")),
                         StringTable::Parse(QStringLiteral("fr"), QStringLiteral(R"({"tr.greeting":"Bonjour"})"))});
    localizer.SetCulture(QStringLiteral("en"));

    QmlHarness view;
    view.LoadText(QByteArrayLiteral(R"(
        import QtQuick
        import Quorin.Localization
        Column {
            Text { objectName: "greeting"; text: Tr.t("tr.greeting") }
            Text { objectName: "missing"; text: Tr.t("tr.nowhere") }
            Text { objectName: "files"; text: Tr.plural("tr.files", 3, []) }
        }
    )"));
    EXPECT_EQ(view.Read(QStringLiteral("greeting"), "text").toString(), QStringLiteral("Hello"));
    // An unknown key is shown in brackets instead of an empty label, so that it is noticed on
    // screen.
    EXPECT_EQ(view.Read(QStringLiteral("missing"), "text").toString(), QStringLiteral("⟦tr.nowhere⟧"));
    // The count 3 picks the "other" form and also fills {0}, although the argument list is empty.
    EXPECT_EQ(view.Read(QStringLiteral("files"), "text").toString(), QStringLiteral("3 files"));

    localizer.SetCulture(QStringLiteral("fr"));
    EXPECT_EQ(view.Read(QStringLiteral("greeting"), "text").toString(), QStringLiteral("Bonjour"));
    view.Screenshot(QStringLiteral("tr-label-french.png"));
    // Localizer::Current is shared, so the language is put back for whatever uses it next.
    localizer.SetCulture(QStringLiteral("en"));
    EXPECT_EQ(view.Read(QStringLiteral("greeting"), "text").toString(), QStringLiteral("Hello"));
}

} // namespace
