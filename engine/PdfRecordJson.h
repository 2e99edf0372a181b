#pragma once

// The JSON form that the engine's records share (marks, form fields): camel-case keys in a fixed order,
// members equal to their type's default left out, enumerations written by member name and read by name
// or number, compact output. Reading starts from the record's defaults and sets the keys present;
// unknown keys are ignored, and a mistyped value throws nlohmann's type_error for the caller to turn
// into its own failure.

#include "platform/core/Json.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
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
// Writes a whole number under key unless it is 0.
template<typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
void PutInteger(Json &object, const char *key, T value)
{
    if (value != 0) {
        object[key] = value;
    }
}

// An integer member from a JSON number in its range, a fraction cut towards zero; a number outside the
// range throws type_error. nlohmann itself would convert an out-of-range float with undefined behaviour
// and wrap a large integer, and the records come from another process that may be hostile.
template<typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
[[nodiscard]] T Integer(const Json &value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (number > static_cast<double>(std::numeric_limits<T>::min()) - 1.0
            && number < static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
            return static_cast<T>(number);
        }
    } else if (value.is_number_unsigned()) {
        if (const auto number = value.get<std::uint64_t>(); std::in_range<T>(number)) {
            return static_cast<T>(number);
        }
    } else if (value.is_number_integer()) {
        if (const auto number = value.get<std::int64_t>(); std::in_range<T>(number)) {
            return static_cast<T>(number);
        }
    } else {
        return value.get<T>(); // a flag converts, anything else is mistyped
    }
    throw Json::type_error::create(302, "number out of range for its member", &value);
}

template<typename T>
void ReadValue(const Json &value, T &field)
{
    field = value.get<T>();
}

template<typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
void ReadValue(const Json &value, T &field)
{
    field = Integer<T>(value);
}

template<typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
void ReadValue(const Json &value, std::vector<T> &field)
{
    std::vector<T> items;
    for (const Json &item : value.get_ref<const Json::array_t &>()) {
        items.push_back(Integer<T>(item));
    }
    field = std::move(items);
}

// Sets field from key when the key is present.
template<typename T>
void Read(const Json &object, const char *key, T &field)
{
    if (const auto found = object.find(key); found != object.end()) {
        ReadValue(*found, field);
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
