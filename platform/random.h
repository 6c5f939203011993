// Random numbers: one seeded generator for the process.
#pragma once

#include <cstdint>
#include <random>

namespace pf {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    // A uniform double in [minimum, maximum); minimum when the range is empty.
    virtual double Range(double minimum, double maximum) = 0;
};

// The platform's own generator: a Mersenne twister with 53-bit doubles.
class TwisterRandom : public RandomSource {
  public:
    void Seed(std::uint32_t seed) override { engine_.seed(seed); }
    double Range(double minimum, double maximum) override;

  private:
    std::mt19937 engine_{0x2545F491u};
};

void SeedRandom(std::uint32_t seed);
double RandomRange(double minimum, double maximum);

}  // namespace pf
