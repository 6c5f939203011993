// Event trace: a test aid that lets end-to-end scripts wait on the program's
// own output instead of the clock.
//
// When the environment variable GAMES_TRACE names a file, the platform
// appends one line per event a script may need and one per presented frame:
//
//   open WIDTHxHEIGHT     the window is open (before its first present)
//   present N             frame N is on screen (a running count from 1)
//   focus in | focus out  the focus changed; the keys were reset
//   key down VK [repeat]  a key event was handled (VK: virtual-key code)
//   key up VK
//   close request         a close request was handled (the platform swallows it)
//
// Each line is one unbuffered write() after the platform has handled the
// event, so a reader sees it at once. Unset, it costs a test of one integer
// per event; a path that cannot be opened as a regular file leaves the trace
// off and the program runs on. The trace never changes what the program does.
#pragma once

#include <cstdint>

#include "platform/system.h"

namespace pf {

inline constexpr const char* kTraceVariable = "GAMES_TRACE";

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Starts appending to the file at `path`, created if missing. nullptr or ""
    // leaves the trace off; so does any failure, silently.
    void Open(const char* path);
    bool On() const { return fd_ >= 0; }

    void WindowOpened(int width, int height);
    void Presented();
    // Handled system events; those no script waits on (timer ticks, others) are left out.
    void Handled(const SysEvent& event);

  private:
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int fd_ = -1;
    std::uint64_t presents_ = 0;
};

}  // namespace pf
