// The soft frame limiter of presenting with sync -1.
//
// At 60 frames a second the steps are 16 or 17 ms (17 for 40 of every 60
// frames, 1000 ms in all). A present that comes before the next step sleeps to
// it; a late one resets the schedule to now and adds no wait: no catch-up.
#pragma once

#include <cstdint>

namespace pf {

class FrameLimiter {
  public:
    // Starts the schedule at `now` for `rate` frames a second (0: no limit).
    void Start(std::uint32_t now, int rate);
    // Called after a frame was shown at `now`: how long to sleep before returning.
    std::uint32_t WaitAfterPresent(std::uint32_t now);

    std::uint32_t NextStep() const { return next_; }

  private:
    std::uint32_t StepLength();

    int rate_ = 0;
    std::uint32_t next_ = 0;   // clock value of the next step
    std::uint32_t index_ = 0;  // position in the rate-frame cycle
};

}  // namespace pf
