/*
 * Checks the platform's random draws: one seed fixes the whole sequence, every draw lies in its
 * half-open range, and a narrow, empty or reversed range gives its minimum.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/headless.h"

namespace {

TEST(Random, SameSeedSameSequenceAndEveryDrawInItsHalfOpenRange) {
    testing_support::Headless h;
    auto draws = [](std::uint32_t seed) {
        pf::SeedRandom(seed);
        std::vector<double> values;
        for (int i = 0; i < 1000; ++i) values.push_back(pf::RandomRange(2.0, 9.0));
        return values;
    };
    std::vector<double> a = draws(12345), b = draws(12345), c = draws(12346);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    std::vector<int> counts(9, 0);
    for (double v : a) {
        ASSERT_GE(v, 2.0);
        ASSERT_LT(v, 9.0);
        // Each draw lies in [2, 9), so its integer part picks one of the buckets 2 to 8 of the
        // nine.
        ++counts[static_cast<int>(v)];
    }
    for (int k = 2; k <= 8; ++k) EXPECT_GT(counts[k], 100) << k;  // about 143 each
}

TEST(Random, NarrowAndEmptyRanges) {
    // A generator of its own, reached without the current platform.
    pf::TwisterRandom random;
    double next = std::nextafter(1.0, 2.0);
    for (int i = 0; i < 1000; ++i) {
        double v = random.Range(1.0, next);
        ASSERT_EQ(v, 1.0);  // the only double in [1, next)
    }
    EXPECT_EQ(random.Range(5.0, 5.0), 5.0);
    EXPECT_EQ(random.Range(5.0, 4.0), 5.0);
}

}  // namespace
