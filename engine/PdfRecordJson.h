#pragma once

// The JSON form that the engine's records share (marks, form fields): camel-case keys in a fixed order,
// members equal to their type's default left out, enumerations written by member name and read by name
// or number, compact output. Reading starts from the record's defaults and sets the keys present;
// unknown keys are ignored, and a mistyped value throws nlohmann's type_error for the caller to turn
// into its own failure.

#include "platform/core/Json.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quorin::pdfengine::PdfRecordJson {

using core::Json;

// Integral values are written without a fraction ("2", not "2.0"), the shortest form that reads back.
[[nodiscard]] Json Number(double value);
[[nodiscard]] Json NumberArray(const std::vector<double> &values);

// Writes value under key unless it is 0.
void PutNumber(Json &object, const char *key, double value);
// Writes true under key; false is the default and is left out.
void PutFlag(Json &object, const char *key, bool value);

// Sets field from key when the key is present.
template<typename T>
void Read(const Json &object, const char *key, T &field)
{
    if (const auto found = object.find(key); found != object.end()) {
        field = found->template get<T>();
    }
}

// An enumeration value by its member name; a value without a name is written as its number.
template<typename Enum, std::size_t Count>
[[nodiscard]] Json EnumName(Enum value, const std::array<const char *, Count> &names)
{
    const auto index = static_cast<std::size_t>(value);
    if (index < Count) {
        return names[index];
    }
    return static_cast<qint32>(value);
}

// An enumeration value from its member name or its number; an unknown name throws type_error.
template<typename Enum, std::size_t Count>
[[nodiscard]] Enum ReadEnum(const Json &value, const std::array<const char *, Count> &names)
{
    if (value.is_number_integer()) {
        return static_cast<Enum>(value.get<qint32>());
    }
    const std::string name = value.get<std::string>();
    for (std::size_t i = 0; i < Count; ++i) {
        if (name == names[i]) {
            return static_cast<Enum>(i);
        }
    }
    throw Json::type_error::create(302, "unknown enumeration member " + name, &value);
}

} // namespace quorin::pdfengine::PdfRecordJson
