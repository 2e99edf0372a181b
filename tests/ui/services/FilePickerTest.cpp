/*
 * Checks FilePicker's two conversions, file types into name filters and picked URLs into local
 * paths, without opening a window.
 */
#include "ui/services/FilePicker.h"

#include <gtest/gtest.h>

using namespace quorin::ui::services;

namespace {

TEST(FilePickerTest, TypesBecomeNameFiltersInOrder)
{
    EXPECT_EQ(FilePicker::NameFilters({}), QStringList());
    // A type's patterns are joined by spaces inside brackets; without a name, the brackets stand
    // alone with no space before them.
    EXPECT_EQ(FilePicker::NameFilters({{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}},
                                       {QStringLiteral("Images"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}},
                                       {QString(), {QStringLiteral("*.json")}}}),
              (QStringList{QStringLiteral("PDF (*.pdf)"), QStringLiteral("Images (*.png *.jpg)"),
                           QStringLiteral("(*.json)")}));
}

TEST(FilePickerTest, PickedItemsWithoutALocalPathAreDropped)
{
    // The smb URL has no local path; the files around it keep their order.
    const QList<QUrl> picked{QUrl::fromLocalFile(QStringLiteral("/home/a/one.pdf")),
                             QUrl(QStringLiteral("smb://server/share/two.pdf")),
                             QUrl::fromLocalFile(QStringLiteral("/home/a/three.pdf"))};

    EXPECT_EQ(FilePicker::LocalPaths(picked),
              (QStringList{QStringLiteral("/home/a/one.pdf"), QStringLiteral("/home/a/three.pdf")}));
}

} // namespace
