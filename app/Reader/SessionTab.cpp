/*
 * Converts one stored tab to and from JSON, writing the fit mode as a name and accepting a name or
 * a number for it.
 */
#include "app/Reader/SessionTab.h"

#include "app/Reader/StateJson.h"

#include <array>

namespace lumivelle::reader {

using quorin::core::Json;

namespace {

// The position of a name is the numeric value of its FitMode, for writing and reading alike, so
// the order must follow the enum.
constexpr std::array<const char *, 3> fitNames {"None", "Width", "Page"};

Json FitName(FitMode fit)
{
    return fitNames.at(static_cast<std::size_t>(fit));
}

FitMode ReadFit(const Json &value)
{
    if (value.is_string()) {
        const QString name = value.get<QString>();
        for (std::size_t i = 0; i < fitNames.size(); ++i) {
            if (name.compare(QLatin1String(fitNames[i]), Qt::CaseInsensitive) == 0) {
                return static_cast<FitMode>(i);
            }
        }
    } else if (value.is_number_unsigned() && value.get<quint64>() < fitNames.size()) {
        // Here 2 gives the mode named \"Page\", while 3 and -1 are refused.
        return static_cast<FitMode>(value.get<quint64>());
    }
    // Reached by unknown names as well as by other types. Refuse must not return, since there is
    // no value to give back after it.
    StateJson::Refuse("fit", "\"None\", \"Width\", \"Page\" or 0 to 2");
}

} // namespace

void to_json(Json &json, const SessionTab &tab)
{
    json = Json::object();
    json["path"] = tab.Path;
    json["page"] = tab.Page;
    json["zoom"] = tab.Zoom;
    json["fit"] = FitName(tab.Fit);
    json["rotation"] = tab.Rotation;
    json["pinned"] = tab.Pinned;
}

void from_json(const Json &json, SessionTab &tab)
{
    StateJson::RequireObject(json, "tab");
    tab = SessionTab {};
    StateJson::ReadString(json, "path", tab.Path);
    StateJson::ReadInt(json, "page", tab.Page);
    StateJson::ReadDouble(json, "zoom", tab.Zoom);
    if (const Json *fit = StateJson::Member(json, "fit")) {
        tab.Fit = ReadFit(*fit);
    }
    StateJson::ReadInt(json, "rotation", tab.Rotation);
    StateJson::ReadBool(json, "pinned", tab.Pinned);
}

} // namespace lumivelle::reader
