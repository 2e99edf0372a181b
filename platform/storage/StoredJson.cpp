/*
 * Converts stored documents between text and JSON, guarding the nesting depth while parsing.
 */
#include "platform/storage/StoredJson.h"

#include "platform/core/Errors.h"
#include "platform/core/LenientJson.h"

namespace quorin::storage::StoredJson {

core::Json Parse(const QString &text)
{
    const auto limitDepth = [](int depth, core::Json::parse_event_t event, core::Json &) {
        const bool opens
            = event == core::Json::parse_event_t::object_start || event == core::Json::parse_event_t::array_start;
        // The outermost bracket opens at depth 0, so with MaxDepth 16 the depths 0 to 15 pass and
        // a seventeenth level throws before its contents are parsed.
        if (opens && depth >= MaxDepth) {
            throw core::FormatException(QStringLiteral("The document is nested deeper than %1 levels.").arg(MaxDepth));
        }
        return true;
    };
    return core::Json::parse(core::BlankTrailingCommas(text.toUtf8()).toStdString(), limitDepth, true, true);
}

QString Write(const core::Json &document)
{
    return QString::fromStdString(document.dump(2));
}

} // namespace quorin::storage::StoredJson
