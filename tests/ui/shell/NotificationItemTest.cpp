/*
 * Tests what a notification derives from its severity, title and message, namely its style class,
 * icon key and announcement text, and when two notification actions compare equal. The expected
 * announcements are English, so the string resources are loaded and the culture is set first.
 */
#include "ui/shell/NotificationItem.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"

#include <gtest/gtest.h>

using namespace quorin::ui::shell;

namespace {

TEST(NotificationItemTest, DerivedValuesFollowTheSeverity)
{
    quorin::localization::Localizer::Current().AddResources(quorin::localization::StringResourceFolder(QStringLiteral("quorin_ui")));
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
    struct Case {
        const char *Name;
        qint32 Severity;
        const char *Message;
        const char *StyleClass;
        const char *IconKey;
        const char *Announcement;
    };
    // The announcement is the severity word, a colon and the title; a message follows after a full
    // stop only if it is not empty. Severity 7 matches none of the handled values and takes the
    // info class, icon and word.
    const Case cases[] = {
        {"InfoWithMessage", 0, "Body", "info", "Icon.Info", "Info: Title. Body"},
        {"SuccessShort", 1, "", "success", "Icon.CheckCircle", "Success: Title"},
        {"Warning", 2, "Body", "warning", "Icon.AlertCircle", "Warning: Title. Body"},
        {"ErrorSharesTheWarningIcon", 3, "", "error", "Icon.AlertCircle", "Error: Title"},
        {"OutOfRangeReadsAsInfo", 7, "", "info", "Icon.Info", "Info: Title"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const NotificationItem item(static_cast<NotificationSeverity>(c.Severity), QStringLiteral("Title"),
                                    QString::fromUtf8(c.Message));
        EXPECT_EQ(item.SeverityClass(), QLatin1String(c.StyleClass));
        EXPECT_EQ(item.IconKey(), QLatin1String(c.IconKey));
        EXPECT_EQ(item.AnnouncementText(), QString::fromUtf8(c.Announcement));
        EXPECT_FALSE(item.HasActions());
        EXPECT_TRUE(item.Actions().empty());
    }
    // The fallback covers presentation only: severity 7 gets the info class, yet IsInfo stays
    // false, so the two are not interchangeable.
    const NotificationItem outOfRange(static_cast<NotificationSeverity>(7), QStringLiteral("T"), QString());
    EXPECT_FALSE(outOfRange.IsInfo());
}

TEST(NotificationItemTest, ActionsWithTheSameTextCommandAndFlagAreEqual)
{
    QObject command;
    const NotificationAction a{.Text = QStringLiteral("Open"), .Command = &command, .IsPrimary = true};
    const NotificationAction b{.Text = QStringLiteral("Open"), .Command = &command, .IsPrimary = true};
    // Differs from a only by leaving IsPrimary out, so the flag alone makes the two unequal.
    const NotificationAction c{.Text = QStringLiteral("Open"), .Command = &command};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
}

} // namespace
