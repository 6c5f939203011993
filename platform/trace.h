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
// off and the program runs on. The trace never changes what the program does,
// except for the stops below, which only a script asks for.
//
// Stops: when GAMES_TRACE_STOP lists entries "TEXT@K+N", separated by ';', the
// program stops itself (SIGSTOP) right after its N-th present following the
// K-th trace line that reads TEXT exactly (N 0: right after that line), once
// per entry. A script reacts to such a stop whenever it gets to it: the game
// waits at a known frame until the script continues it (SIGCONT). Entries
// that do not parse are ignored; without the trace there are no stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"

namespace pf {

inline constexpr const char* kTraceVariable = "GAMES_TRACE";
inline constexpr const char* kTraceStopVariable = "GAMES_TRACE_STOP";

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
    // Takes the stops from `spec` (the format of GAMES_TRACE_STOP); nullptr: none.
    void SetStops(const char* spec);
    // What a due stop does; SIGSTOP to the process by default.
    void SetStopAction(void (*action)()) { stopAction_ = action; }

    void WindowOpened(int width, int height);
    void Presented();
    // Handled system events; those no script waits on (timer ticks, others) are left out.
    void Handled(const SysEvent& event);

  private:
    struct Stop {
        std::string text;
        std::uint64_t occurrence = 0, after = 0;
        std::uint64_t seen = 0;
        bool anchored = false, done = false;
        std::uint64_t at = 0;  // the present after which it is due
    };

    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Counts `line` for the stops that wait for it; then makes the due stop.
    void Check(const char* line);

    int fd_ = -1;
    std::uint64_t presents_ = 0;
    std::vector<Stop> stops_;
    void (*stopAction_)() = nullptr;
};

}  // namespace pf
