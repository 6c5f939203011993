// The seam between the platform layer and the operating system.
//
// Everything the platform needs from outside goes through `System`: the
// message queue (key, focus and timer-tick events), the millisecond clock,
// sleeping, the window, presenting a finished frame and the sound output.
// `SdlSystem` is the real one; `ScriptedSystem` (tests) runs on a virtual
// clock with injected events and mixes sound on it, so game code runs headless.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace pf {

struct SysEvent {
    enum class Kind {
        KeyDown,       // key: virtual-key code; repeat: auto-repeat of a held key
        KeyUp,         // key: virtual-key code
        FocusLost,     // the window lost the keyboard focus
        FocusGained,   // the window got it back
        TimerTick,     // timer: slot of the periodic timer that ticked
        CloseRequest,  // close box, window-manager close, Alt+F4
        WindowGone,    // the window was destroyed from outside (not by CloseWindow)
        Other,         // anything else the system delivered (expose, mouse, ...)
    };
    Kind kind = Kind::Other;
    int key = 0;
    bool repeat = false;
    int timer = -1;
    std::uint32_t serial = 0;  // TimerTick: the serial its timer was started with
};

// Format of the sound output: signed 16-bit samples in host byte order,
// interleaved, `channels` to a frame.
struct AudioFormat {
    int rate = 0;      // frames a second
    int channels = 0;  // samples a frame
    int frames = 0;    // frames a buffer
};

// Fills the whole buffer: `samples` samples (whole frames) at `out`. Runs off
// the game thread, inside the output's lock.
using AudioCallback = void (*)(void* user, std::int16_t* out, int samples);

struct WindowRequest {
    int width = 0;  // client area, pixels
    int height = 0;
    int x = 0;  // client area's top-left corner on the desktop
    int y = 0;
    std::string title;
    bool minimiseBox = true;        // frame: minimise box (and function) besides move and close
    bool keepDisplayAwake = false;  // refuse the screen saver while the window has the focus
};

class System {
  public:
    virtual ~System() = default;

    // Brings up the system side (display, event queue, timer thread).
    // Returns false with a reason in `error` when it cannot.
    virtual bool Init(std::string& error) = 0;

    // Takes the next pending event without blocking; false when none is pending.
    virtual bool Poll(SysEvent& event) = 0;
    // Blocks until an event arrives and takes it.
    virtual void Wait(SysEvent& event) = 0;

    // The virtual keys physically held down at this moment, read from the system
    // itself rather than from the events handled so far; none without a window.
    virtual void KeysDown(KeySet& keys) = 0;

    // Milliseconds since an arbitrary fixed start (system start on the real one); wraps at 2^32.
    virtual std::uint32_t Millis() = 0;
    // Sleeps at least `ms` milliseconds; handles no messages.
    virtual void Sleep(std::uint32_t ms) = 0;

    // Size of the primary display in pixels; false when unknown.
    virtual bool DesktopSize(int& width, int& height) = 0;

    // Opens the one window, visible at once, not resizable, no maximise box.
    virtual bool OpenWindow(const WindowRequest& request, std::string& error) = 0;
    // Shows a finished frame: `pixels` is width × height of 0xAARRGGBB, row after row.
    virtual void Present(const std::uint32_t* pixels, int width, int height) = 0;
    // The open window's own frame memory, width × height pixels in Present's
    // layout, or nullptr when it has none. A frame drawn there is shown
    // without a copy. Valid until CloseWindow.
    virtual std::uint32_t* WindowPixels() { return nullptr; }
    virtual void CloseWindow() = 0;

    // Starts posting TimerTick events for `slot` every `periodMs` ms from now,
    // each carrying `serial`. Ticks posted before a stop may still be queued
    // after it: the serial tells them from those of a later start.
    virtual bool StartTimer(int slot, std::uint32_t periodMs, std::uint32_t serial) = 0;
    virtual void StopTimer(int slot) = 0;

    // Refuses (true) or allows again (false) the screen saver and monitor
    // power saving; allowed until asked.
    virtual void KeepDisplayAwake(bool awake) = 0;

    // Opens and starts the sound output; from then on `callback` fills every
    // buffer. `format` holds the wish and receives what the output took.
    // False with a reason in `error` when there is no output.
    virtual bool OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                           std::string& error) = 0;
    // While held, the callback does not run: keep what is done inside to a few assignments.
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;
    // Stops the output; returns once the callback cannot run any more. Nothing when not open.
    virtual void CloseAudio() = 0;
};

}  // namespace pf
