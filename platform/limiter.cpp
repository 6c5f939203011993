#include "platform/limiter.h"

namespace pf {

void FrameLimiter::Start(std::uint32_t now, int rate) {
    rate_ = rate;
    index_ = 0;
    next_ = now;
    if (rate_ > 0) next_ += StepLength();
}

std::uint32_t FrameLimiter::StepLength() {
    // Whole-millisecond steps that add up to exactly 1000 ms over `rate_` frames:
    // at 60 Hz, 16, 17, 17, 16, 17, 17, ... (17 ms for 40 of every 60).
    std::uint32_t i = index_;
    index_ = (index_ + 1) % static_cast<std::uint32_t>(rate_);
    return (i + 1) * 1000u / rate_ - i * 1000u / rate_;
}

std::uint32_t FrameLimiter::WaitAfterPresent(std::uint32_t now) {
    if (rate_ <= 0) return 0;
    std::uint32_t wait = 0;
    auto ahead = static_cast<std::int32_t>(next_ - now);
    if (ahead > 0) {
        wait = static_cast<std::uint32_t>(ahead);
    } else {
        next_ = now;  // late: start again from now, no catch-up
    }
    next_ += StepLength();
    return wait;
}

}  // namespace pf
