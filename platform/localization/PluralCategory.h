#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace quorin::localization {

// The plural categories of the common plural-rule data; the numbers are stable because tools store them.
enum class PluralCategory : std::int32_t {
    Zero = 0,
    One = 1,
    Two = 2,
    Few = 3,
    Many = 4,
    Other = 5,
};

// "Zero", "One", … as the translation tools and their messages spell them.
[[nodiscard]] QString PluralCategoryName(PluralCategory category);

// Reads a category name without regard to case ("few", "FEW"); nothing for any other text.
[[nodiscard]] std::optional<PluralCategory> ParsePluralCategory(QStringView name);

} // namespace quorin::localization
