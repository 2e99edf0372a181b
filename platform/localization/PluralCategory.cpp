/*
 * Converts plural categories to names and back through one array, in which a category's numeric
 * value is the position of its name.
 */
#include "platform/localization/PluralCategory.h"

#include <array>

namespace quorin::localization {

namespace {

// The order must match the values of PluralCategory, because both functions cast between position
// and value: "Few" stands at 3.
constexpr std::array<const char16_t *, 6> names = {u"Zero", u"One", u"Two", u"Few", u"Many", u"Other"};

} // namespace

QString PluralCategoryName(PluralCategory category)
{
    return QString::fromUtf16(names.at(static_cast<std::size_t>(category)));
}

std::optional<PluralCategory> ParsePluralCategory(QStringView name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name.compare(QStringView(names[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<PluralCategory>(i);
        }
    }
    return std::nullopt;
}

} // namespace quorin::localization
