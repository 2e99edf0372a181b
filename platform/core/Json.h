#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Lets nlohmann::json read and write QString as UTF-8 text, so records keep QString members.
namespace nlohmann {

template<>
struct adl_serializer<QString> {
    static void to_json(json &j, const QString &value) { j = value.toStdString(); }
    static void to_json(ordered_json &j, const QString &value) { j = value.toStdString(); }
    static void from_json(const json &j, QString &value) { value = QString::fromStdString(j.get<std::string>()); }
    static void from_json(const ordered_json &j, QString &value)
    {
        value = QString::fromStdString(j.get<std::string>());
    }
};

} // namespace nlohmann

namespace quorin::core {

using Json = nlohmann::ordered_json;

} // namespace quorin::core
