#include "platform/system_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

// Window-manager hints in the Motif format: move, minimise and close; no resize,
// no maximise; border, title, system menu and minimise box.
void SetFrameHints(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    ::Window xwindow = info.info.x11.window;
    Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (hintsAtom == None) return;
    enum : unsigned long {
        kHintsFunctions = 1ul << 0,
        kHintsDecorations = 1ul << 1,
        kFuncMove = 1ul << 2,
        kFuncMinimize = 1ul << 3,
        kFuncClose = 1ul << 5,
        kDecorBorder = 1ul << 1,
        kDecorTitle = 1ul << 3,
        kDecorMenu = 1ul << 4,
        kDecorMinimize = 1ul << 5,
    };
    unsigned long hints[5] = {kHintsFunctions | kHintsDecorations,
                              kFuncMove | kFuncMinimize | kFuncClose,
                              kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize, 0, 0};
    XChangeProperty(display, xwindow, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

}  // namespace

// Per-timer state shared with SDL's timer thread; it keeps an absolute
// schedule so that the period does not drift by the thread's lateness.
struct SdlSystem::TimerState {
    int slot = 0;
    int wakeFd = -1;  // written after each tick, to end a Wait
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

SdlSystem::~SdlSystem() {
    for (int slot = 0; slot < kMaxTimers; ++slot) StopTimer(slot);
    CloseWindow();
    if (initialised_) SDL_Quit();
    // SDL's timer thread has ended: no callback can reach these any more.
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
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

bool SdlSystem::Poll(SysEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = SysEvent{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.key = VirtualKeyFromSdl(e.key.keysym.sym);
            if (event.key != 0) {
                event.kind =
                    e.type == SDL_KEYDOWN ? SysEvent::Kind::KeyDown : SysEvent::Kind::KeyUp;
                event.repeat = e.key.repeat != 0;
            }
            break;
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

std::uint32_t SdlSystem::Millis() {
    return static_cast<std::uint32_t>(MonotonicMs());
}

void SdlSystem::Sleep(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

bool SdlSystem::DesktopSize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool SdlSystem::OpenWindow(const WindowRequest& request, std::string& error) {
    if (window_ != nullptr) {
        error = "a window is already open";
        return false;
    }
    window_ = SDL_CreateWindow(request.title.c_str(), request.x, request.y, request.width,
                               request.height, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // Fixed size: the minimum and the maximum are the size itself.
    SDL_SetWindowMinimumSize(window_, request.width, request.height);
    SDL_SetWindowMaximumSize(window_, request.width, request.height);
    SDL_ShowWindow(window_);
    SDL_PumpEvents();
    // SDL writes its own Motif hints while it creates, shows and first gives out the
    // window's surface; ours must come after all of that to stay.
    if (SDL_GetWindowSurface(window_) == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SetFrameHints(window_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        xFd_ = ConnectionNumber(info.info.x11.display);
    return true;
}

void SdlSystem::Present(const std::uint32_t* pixels, int width, int height) {
    if (window_ == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    int w = surface->w < width ? surface->w : width;
    int h = surface->h < height ? surface->h : height;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The same bytes (the X server ignores the top one): plain row copies.
        for (int y = 0; y < h; ++y) {
            std::memcpy(
                static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch,
                pixels + std::size_t(y) * width, std::size_t(w) * 4);
        }
    } else {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4, format,
                          surface->pixels, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

void SdlSystem::CloseWindow() {
    if (window_ == nullptr) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    xFd_ = -1;
}

bool SdlSystem::StartTimer(int slot, std::uint32_t periodMs) {
    if (slot < 0 || slot >= kMaxTimers || periodMs == 0 || !initialised_) return false;
    StopTimer(slot);
    auto* state = new TimerState;
    state->slot = slot;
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

int VirtualKeyFromSdl(int sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return vk::kA + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return vk::k0 + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return vk::kF1 + (sym - SDLK_F1);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return vk::kNumpad0 + 1 + (sym - SDLK_KP_1);
    switch (sym) {
        case SDLK_ESCAPE:
            return vk::kEscape;
        case SDLK_LEFT:
            return vk::kLeft;
        case SDLK_RIGHT:
            return vk::kRight;
        case SDLK_UP:
            return vk::kUp;
        case SDLK_DOWN:
            return vk::kDown;
        case SDLK_SPACE:
            return vk::kSpace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::kReturn;
        case SDLK_BACKSPACE:
            return vk::kBackspace;
        case SDLK_TAB:
            return vk::kTab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::kShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::kControl;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::kAlt;
        case SDLK_PAUSE:
            return vk::kPause;
        case SDLK_CAPSLOCK:
            return vk::kCapsLock;
        case SDLK_PAGEUP:
            return vk::kPageUp;
        case SDLK_PAGEDOWN:
            return vk::kPageDown;
        case SDLK_END:
            return vk::kEnd;
        case SDLK_HOME:
            return vk::kHome;
        case SDLK_INSERT:
            return vk::kInsert;
        case SDLK_DELETE:
            return vk::kDelete;
        case SDLK_KP_0:
            return vk::kNumpad0;
        case SDLK_KP_MULTIPLY:
            return 106;
        case SDLK_KP_PLUS:
            return 107;
        case SDLK_KP_MINUS:
            return 109;
        case SDLK_KP_PERIOD:
            return 110;
        case SDLK_KP_DIVIDE:
            return 111;
        case SDLK_SEMICOLON:
            return 186;
        case SDLK_EQUALS:
            return 187;
        case SDLK_COMMA:
            return 188;
        case SDLK_MINUS:
            return 189;
        case SDLK_PERIOD:
            return 190;
        case SDLK_SLASH:
            return 191;
        case SDLK_BACKQUOTE:
            return 192;
        case SDLK_LEFTBRACKET:
            return 219;
        case SDLK_BACKSLASH:
            return 220;
        case SDLK_RIGHTBRACKET:
            return 221;
        case SDLK_QUOTE:
            return 222;
        default:
            return 0;
    }
}

}  // namespace pf
