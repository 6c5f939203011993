#include "platform/random.h"

#include <cmath>

#include "platform/platform.h"

namespace pf {

double TwisterRandom::Range(double minimum, double maximum) {
    // 53 random bits make a double in [0, 1).
    std::uint64_t high = engine_() >> 5, low = engine_() >> 6;
    double unit =
        (static_cast<double>(high) * 67108864.0 + static_cast<double>(low)) / 9007199254740992.0;
    if (!(maximum > minimum)) return minimum;
    double value = minimum + unit * (maximum - minimum);
    // Rounding of the product can reach the maximum itself; the range is half-open.
    return value < maximum ? value : std::nextafter(maximum, minimum);
}

void SeedRandom(std::uint32_t seed) {
    Platform::Current().random->Seed(seed);
}

double RandomRange(double minimum, double maximum) {
    return Platform::Current().random->Range(minimum, maximum);
}

}  // namespace pf
