/*
 * Writes record numbers and flags as compact JSON, leaving out zero and false.
 */
#include "engine/PdfRecordJson.h"

#include <cmath>
#include <cstdint>

namespace quorin::pdfengine::PdfRecordJson {

Json Number(double value)
{
    // Below 9.0e15, under 2^53, doubles hold whole numbers exactly, so the cast loses nothing: 2.0
    // becomes 2, while 2.5 stays a double.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

Json NumberArray(const std::vector<double> &values)
{
    Json array = Json::array();
    for (const double value : values) {
        array.push_back(Number(value));
    }
    return array;
}

void PutNumber(Json &object, const char *key, double value)
{
    if (value != 0.0) {
        object[key] = Number(value);
    }
}

void PutFlag(Json &object, const char *key, bool value)
{
    if (value) {
        object[key] = true;
    }
}

} // namespace quorin::pdfengine::PdfRecordJson
