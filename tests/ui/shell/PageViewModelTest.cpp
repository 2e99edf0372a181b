/*
 * Checks what a page announces when the culture changes, by collecting its signals and its own
 * language entry in one journal whose order is compared exactly.
 */
#include "ui/shell/PageViewModel.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/ui/shell/ShellDoubles.h"

#include <gtest/gtest.h>

using quorin::localization::Localizer;
using quorin::localization::StringTable;
using vellix::testing::TestPage;

namespace {

TEST(PageViewModelTest, ALanguageChangeAnnouncesTitleThenDescriptionThenTellsThePage)
{
    Localizer &localizer = Localizer::Current();
    localizer.AddTables({StringTable::Parse(QStringLiteral("en"), QStringLiteral(R"({"page.reader":"Reader"})")),
                         StringTable::Parse(QStringLiteral("it"), QStringLiteral(R"({"page.reader":"Lettore"})"))});
    localizer.SetCulture(QStringLiteral("en"));
    // Declared before page, which is handed a pointer to it, so that it outlives the page.
    QStringList journal;
    TestPage page(QStringLiteral("reader"), std::nullopt, &journal);
    QObject::connect(&page, &TestPage::TitleChanged, [&] { journal.append(QStringLiteral("title ") + page.Title()); });
    QObject::connect(&page, &TestPage::DescriptionChanged, [&] { journal.append(QStringLiteral("description")); });
    EXPECT_EQ(page.Description(), QString());
    page.SetDescriptionKey(QStringLiteral("page.nowhere"));
    // A key found in no table is shown as the key itself in brackets. Setting it must not add to
    // the journal, since the list expected below holds the description entry once, for the culture
    // change.
    EXPECT_EQ(page.Description(), QStringLiteral("⟦page.nowhere⟧"));

    localizer.SetCulture(QStringLiteral("it"));
    EXPECT_EQ(journal, (QStringList{QStringLiteral("title Lettore"), QStringLiteral("description"),
                                    QStringLiteral("language reader")}));
    // The localizer is shared by the whole process, so later tests would otherwise start in
    // Italian.
    localizer.SetCulture(QStringLiteral("en"));
}

} // namespace
