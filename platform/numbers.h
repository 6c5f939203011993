// Numbers between the games' floats, whole numbers and text.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace pf {

// The whole number of `value`: truncated toward zero to a 32-bit signed
// integer. Values beyond that range saturate and NaN gives 0, where a bare cast
// would be undefined.
inline std::int32_t Whole(double value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// Decimal digits, a minus sign before a negative number, no padding.
inline std::string NumberText(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace pf
