/*
 * Picks a banner by the clearing delay: 30 is formatted into the first message, while 0 or less
 * selects the second, which takes no number.
 */
#include "ui/Tools/SensitiveBanner.h"

#include "platform/localization/Localizer.h"

namespace quorin::ui::tools {

QString SensitiveBanner::Text(int seconds)
{
    if (seconds > 0) {
        return localization::Localizer::Current().Format(QStringLiteral("tool.sensitive.banner"), {seconds});
    }
    return localization::Text("tool.sensitive.banner.noClear");
}

} // namespace quorin::ui::tools
