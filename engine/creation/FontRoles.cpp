/*
 * Translates a role name into an ordered list of font families by a linear search through a fixed
 * table, and passes any other name through as its own single candidate.
 */
#include "engine/creation/FontRoles.h"

#include <utility>

namespace quorin::pdfengine::creation::FontRoles {

std::vector<QString> Candidates(const QString &family)
{
    // Built once, on the first call; callers get a copy of a list, so changing it does not affect
    // the table.
    static const std::vector<std::pair<QString, std::vector<QString>>> families = {
        {QStringLiteral("Sans"),
         {QStringLiteral("Segoe UI"), QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"),
          QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans")}},
        {QStringLiteral("Serif"),
         {QStringLiteral("Georgia"), QStringLiteral("Times New Roman"), QStringLiteral("Cambria"),
          QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"), QStringLiteral("Noto Serif")}},
        {QStringLiteral("Mono"),
         {QStringLiteral("Consolas"), QStringLiteral("Cascadia Mono"), QStringLiteral("Courier New"),
          QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono")}},
        {QStringLiteral("Hand"),
         {QStringLiteral("Segoe Script"), QStringLiteral("Ink Free"), QStringLiteral("Segoe Print"),
          QStringLiteral("Dancing Script"), QStringLiteral("Z003"), QStringLiteral("URW Chancery L"),
          QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")}},
    };
    // The whole name must match: "mono" gives the list that starts with Consolas, while "Sans
    // Serif" is no role and comes back unchanged.
    for (const auto &[name, names] : families) {
        if (name.compare(family, Qt::CaseInsensitive) == 0) {
            return names;
        }
    }
    return {family};
}

} // namespace quorin::pdfengine::creation::FontRoles
