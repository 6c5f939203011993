// SdlSystem's events, clock and timers; the window, the sound output and the
// key tables have files of their own.
#include "platform/system_sdl.h"

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/keys.h"
#include "platform/timer.h"

namespace pf {

namespace {

Uint32 tickEventType = static_cast<Uint32>(-1);

std::uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

// Per-timer state shared with SDL's timer thread; it keeps an absolute
// schedule so that the period does not drift by the thread's lateness.
struct SdlSystem::TimerState {
    int slot = 0;
    std::uint32_t serial = 0;  // carried by each tick
    int wakeFd = -1;           // written after each tick, to end a Wait
    std::uint32_t period = 0;
    std::uint64_t due = 0;  // MonotonicMs() of the next tick
    std::mutex lock;        // held by the callback while it runs
    bool stopped = false;   // set by StopTimer: a late callback does nothing
};

namespace {

Uint32 TimerCallback(Uint32 /*interval*/, void* param) {
    auto* state = static_cast<SdlSystem::TimerState*>(param);
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->stopped) return 0;  // 0 ends the timer
    SDL_Event event{};
    event.type = tickEventType;
    event.user.code = state->slot;
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(state->serial));
    SDL_PushEvent(&event);
    const std::uint64_t one = 1;
    ssize_t written = write(state->wakeFd, &one, sizeof one);
    (void)written;  // a full counter already means "wake up"
    std::uint64_t now = MonotonicMs();
    state->due += state->period;
    if (state->due <= now) state->due = now + 1;  // far behind (suspend): no burst of ticks
    return static_cast<Uint32>(state->due - now);
}

}  // namespace

SdlSystem::SdlSystem() = default;

SdlSystem::~SdlSystem() {
    CloseAudio();
    for (int slot = 0; slot < kMaxTimers; ++slot) StopTimer(slot);
    CloseWindow();
    // Ends SDL's timer thread: no callback can reach the states or the
    // descriptor it writes any more.
    if (initialised_) SDL_Quit();
    for (TimerState* state : retiredTimers_) delete state;
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool SdlSystem::Init(std::string& error) {
    if (initialised_) return true;
    // Ctrl+C and SIGTERM end the process the usual way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // X11 only: without a display SDL would otherwise fall back to an invisible
    // off-screen driver and run on with no window at all.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A plain (shared-memory) window surface: the GL-backed one makes SDL destroy
    // and re-create the window the first time it hands out the surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL refuses the screen saver for the whole process by default; only a
    // window that asks refuses it, and only while it has the focus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The games take keys, never text, so the input method SDL opens needs no
    // compose table; the locale's own runs to thousands of lines and takes
    // 10-20 ms to read. A table the user named is left as it is.
    const bool noCompose =
        std::getenv("XCOMPOSEFILE") == nullptr && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
    const int initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    if (noCompose) unsetenv("XCOMPOSEFILE");
    if (initialised != 0) {
        const char* display = std::getenv("DISPLAY");
        error = (display == nullptr || *display == '\0')
                    ? std::string("no display: DISPLAY is not set (") + SDL_GetError() + ")"
                    : std::string("cannot open the display \"") + display + "\": " + SDL_GetError();
        return false;
    }
    tickEventType = SDL_RegisterEvents(1);
    if (tickEventType == static_cast<Uint32>(-1)) {
        error = "cannot register the timer event";
        SDL_Quit();
        return false;
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        error = "cannot create the timer wake-up descriptor";
        SDL_Quit();
        return false;
    }
    initialised_ = true;
    return true;
}

bool SdlSystem::EventsMayWait(std::uint64_t now) {
    // SDL keeps some work for later pumps: a focus change is reported 200 ms
    // after the X server's event. A pump every 10 ms does that in time.
    constexpr std::uint64_t kPumpAtLeastEveryMs = 10;
    if (xDisplay_ == nullptr || now - lastPump_ >= kPumpAtLeastEveryMs) return true;
    if (XEventsQueued(static_cast<Display*>(xDisplay_), QueuedAlready) > 0) return true;
    pollfd fd{xFd_, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

bool SdlSystem::Poll(SysEvent& event) {
    static_assert(kScancodes >= SDL_NUM_SCANCODES);
    // What SDL_PollEvent does, without its pump (several reads of the X
    // connection) when nothing can have come: every key query polls, many
    // times a frame, and nearly always finds nothing.
    if (TakeWindowGone()) {
        event = SysEvent{};
        event.kind = SysEvent::Kind::WindowGone;
        return true;
    }
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
        const std::uint64_t now = MonotonicMs();
        if (!EventsMayWait(now)) return false;
        SDL_PumpEvents();
        lastPump_ = now;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
    }
    event = SysEvent{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int scancode = e.key.keysym.scancode;
            int* down = scancode >= 0 && scancode < kScancodes ? &downKey_[scancode] : nullptr;
            const bool repeat = e.key.repeat != 0;
            int key = 0;
            if (down != nullptr && *down != 0 && (e.type == SDL_KEYUP || repeat)) {
                key = *down;  // as the key's down was reported
            } else {
                key = VirtualKeyFromSdl(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
            }
            if (down != nullptr) *down = e.type == SDL_KEYDOWN ? key : 0;
            if (key != 0) {
                event.kind =
                    e.type == SDL_KEYDOWN ? SysEvent::Kind::KeyDown : SysEvent::Kind::KeyUp;
                event.key = key;
                event.repeat = repeat;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                event.kind = SysEvent::Kind::FocusLost;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                event.kind = SysEvent::Kind::FocusGained;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = SysEvent::Kind::CloseRequest;
            break;
        case SDL_QUIT:
            event.kind = SysEvent::Kind::CloseRequest;
            break;
        default:
            if (e.type == tickEventType) {
                event.kind = SysEvent::Kind::TimerTick;
                event.timer = e.user.code;
                event.serial =
                    static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(e.user.data1));
            }
            break;
    }
    return true;
}

void SdlSystem::Wait(SysEvent& event) {
    // SDL's own blocking wait has other threads wake it through the X connection,
    // which is not safe against the game thread's own use of it (Xlib loses its
    // request sequence). So the timer thread writes to an eventfd instead, and we
    // sleep in poll() on it and on the X connection.
    for (;;) {
        if (Poll(event)) return;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {xFd_, POLLIN, 0}};
        // The timeout is only a safety net; ticks and X events end the sleep.
        poll(fds, xFd_ >= 0 ? 2 : 1, 250);
        std::uint64_t count = 0;
        ssize_t drained = read(wakeFd_, &count, sizeof count);
        (void)drained;
    }
}

// SDL on X11 sends nothing for a key that went down while another window had
// the focus until its first auto-repeat, which it reports as a fresh press;
// the X server's keymap says which keys are down. Its key codes go through the
// same translation as events: keysym, SDL keycode, virtual key, with NumLock
// as SDL sees it.
void SdlSystem::KeysDown(KeySet& keys) {
    keys.reset();
    auto* display = static_cast<Display*>(xDisplay_);
    if (display == nullptr) return;
    char map[32] = {};
    XQueryKeymap(display, map);
    const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int code = 8; code < 256; ++code) {
        if ((map[code / 8] & (1 << (code % 8))) == 0) continue;
        const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        const int key = VirtualKeyFromSdl(SdlKeycodeFromKeysym(sym), numLock);
        if (key > 0 && key < vk::kCount) keys.set(static_cast<std::size_t>(key));
    }
}

std::uint32_t SdlSystem::Millis() {
    return static_cast<std::uint32_t>(MonotonicMs());
}

void SdlSystem::Sleep(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

bool SdlSystem::StartTimer(int slot, std::uint32_t periodMs, std::uint32_t serial) {
    if (slot < 0 || slot >= kMaxTimers || periodMs == 0 || !initialised_) return false;
    StopTimer(slot);
    auto* state = new TimerState;
    state->slot = slot;
    state->serial = serial;
    state->wakeFd = wakeFd_;
    state->period = periodMs;
    state->due = MonotonicMs() + periodMs;
    SDL_TimerID id = SDL_AddTimer(periodMs, TimerCallback, state);
    if (id == 0) {
        delete state;
        return false;
    }
    timerIds_[slot] = id;
    timerStates_[slot] = state;
    return true;
}

void SdlSystem::StopTimer(int slot) {
    if (slot < 0 || slot >= kMaxTimers || timerIds_[slot] == 0) return;
    // SDL_RemoveTimer does not wait for a callback already under way on the
    // timer thread. Marking the state stopped under its lock waits for such a
    // callback and silences any later one; the state itself is kept until
    // SDL_Quit has ended that thread (one small block per stopped timer).
    SDL_RemoveTimer(timerIds_[slot]);
    timerIds_[slot] = 0;
    TimerState* state = timerStates_[slot];
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->stopped = true;
    }
    retiredTimers_.push_back(state);
    timerStates_[slot] = nullptr;
}

}  // namespace pf
