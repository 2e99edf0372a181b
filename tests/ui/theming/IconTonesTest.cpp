/*
 * Checks the icon drawings and the tone class that goes with each of them. The first two tests
 * read static tables: every drawing has to stay inside the icon box, and every toned name has to
 * have a drawing. The last test takes icon objects out of freshly made application resources and
 * feeds the class list from one Apply call into the next, as happens when a view swaps its icon.
 */
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/IconSet.h"
#include "ui/theming/IconTones.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorin::ui::theming;
using vellix::testing::MakeThemeResources;

namespace {

// Gives null when the key is missing or holds some other type of object. Apply takes null as "no
// icon", so a misspelt name shows up as a missing tone, not as a crash.
const IconGeometry *Icon(const ThemeResources &app, const char *name)
{
    return qobject_cast<const IconGeometry *>(
        app.LookupWithoutVariant(QStringLiteral("Icon.") + QString::fromLatin1(name)).value<QObject *>());
}

TEST(IconSetTest, EveryIconIsOnePathInTheBoxWithAbsoluteCommands)
{
    ASSERT_EQ(IconSet::Names().size(), 115);
    EXPECT_EQ(IconSet::PathOf(QStringLiteral("Stop")), QStringLiteral("M18,18H6V6H18V18Z"));
    EXPECT_EQ(IconSet::PathOf(QStringLiteral("Plus")), QStringLiteral("M19,13H13V19H11V13H5V11H11V5H13V11H19V13Z"));
    EXPECT_EQ(IconSet::PathOf(QStringLiteral("Menu")), QStringLiteral("M3,6H21V8H3V6M3,11H21V13H3V11M3,16H21V18H3V16Z"));
    // The optional minus makes "-3" read as -3 and fail the lower bound; without it the digits
    // alone would pass as 3.
    const QRegularExpression number(QStringLiteral("-?\\d*\\.?\\d+"));
    for (const QString &name : IconSet::Names()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = *IconSet::PathOf(name);
        EXPECT_TRUE(path.startsWith(QLatin1Char('M')));
        // The bounds check below needs absolute coordinates: a relative offset of 5 lies within
        // the box whatever point it leads to.
        EXPECT_FALSE(path.contains(QRegularExpression(QStringLiteral("[a-z]")))) << "relative commands";
        for (auto it = number.globalMatch(path); it.hasNext();) {
            const double value = it.next().captured().toDouble();
            EXPECT_GE(value, 0);
            EXPECT_LE(value, IconSet::BoxSize);
        }
    }
}

TEST(IconTonesTest, MapCoversEveryTonedIconOnce)
{
    const auto &map = IconTones::Map();
    EXPECT_EQ(map.size(), 101u);
    QStringList names;
    for (const auto &[name, tone] : map) {
        EXPECT_TRUE(IconSet::PathOf(name).has_value()) << name.toStdString();
        names.append(name);
    }
    // Map entries are pairs, so a name listed twice would still count towards 101 there; it is the
    // shortened list that gives it away.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 101);
    EXPECT_EQ(IconTones::ToneClasses(),
              QStringList({"tone-blue", "tone-purple", "tone-red", "tone-amber", "tone-green", "tone-teal",
                           "tone-orange", "tone-pink"}));
}

TEST(IconTonesTest, ApplyKeepsExactlyTheCurrentGeometrysTone)
{
    const auto app = MakeThemeResources();
    const QStringList start{QStringLiteral("large"), QStringLiteral("tone-green")};

    QStringList classes = IconTones::Apply(start, Icon(*app, "Delete"), app.get());
    EXPECT_EQ(classes, QStringList({"large", "tone-red"}));
    classes = IconTones::Apply(classes, Icon(*app, "Search"), app.get());
    EXPECT_EQ(classes, QStringList({"large", "tone-teal"}));
    // The result is not stored, so this call and the next both start from "large" and "tone-teal".
    // An icon without a tone, or no icon, removes the old tone and leaves other classes alone.
    EXPECT_EQ(IconTones::Apply(classes, Icon(*app, "Menu"), app.get()), QStringList({"large"}));
    EXPECT_EQ(IconTones::Apply(classes, nullptr, app.get()), QStringList({"large"}));

    // The same drawing made elsewhere is another object and gets no tone.
    const IconGeometry lookalike(QStringLiteral("Stop"), *IconSet::PathOf(QStringLiteral("Stop")));
    EXPECT_EQ(IconTones::ToneOf(&lookalike, app.get()), QString());
    // ToneOf gives the bare word, while the class list carries it as "tone-red".
    EXPECT_EQ(IconTones::ToneOf(Icon(*app, "Stop"), app.get()), QStringLiteral("red"));
    EXPECT_EQ(IconTones::ToneOf(Icon(*app, "Palette"), app.get()), QStringLiteral("pink"));
}

} // namespace
