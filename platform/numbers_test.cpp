// Whole numbers from floats.
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// −0.5 truncates to 0, not −1; infinity saturates as 1e12 does, and NaN, having no side, gives 0.
TEST(Numbers, WholeTruncatesTowardZeroAndSaturates) {
    struct Case {
        double value;
        std::int32_t whole;
    } cases[] = {
        {29.4, 29},
        {-9.2, -9},
        {-0.5, 0},
        {1e12, INT32_MAX},
        {-1e12, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Printing c.value names the failing input.
    for (const Case& c : cases) EXPECT_EQ(pf::Whole(c.value), c.whole) << c.value;
}

}  // namespace
