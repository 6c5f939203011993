// The real system: SDL2 for the display, events, presenting and the sound
// output; the periodic timers run on the game thread's clock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/system.h"
#include "platform/timer.h"

struct SDL_Window;
struct SDL_Cursor;

namespace pf {

class SdlSystem : public System {
  public:
    SdlSystem();
    ~SdlSystem() override;
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    bool Init(std::string& error) override;
    bool Poll(SysEvent& event) override;
    void Wait(SysEvent& event) override;
    void KeysDown(KeySet& keys) override;
    std::uint32_t Millis() override;
    void Sleep(std::uint32_t ms) override;
    bool DesktopSize(int& width, int& height) override;
    bool OpenWindow(const WindowRequest& request, std::string& error) override;
    void Present(const std::uint32_t* pixels, int width, int height) override;
    std::uint32_t* WindowPixels() override;
    void CloseWindow() override;
    bool StartTimer(int slot, std::uint32_t periodMs) override;
    void StopTimer(int slot) override;
    void KeepDisplayAwake(bool awake) override;
    bool OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                   std::string& error) override;
    void LockAudio() override;
    void UnlockAudio() override;
    void CloseAudio() override;

  private:
    // A periodic timer kept on the game thread's own clock: a tick is due
    // when the clock reaches `due`, and is taken by the next Poll or Wait.
    // No timer thread wakes the game thread, posts an event or holds a lock.
    struct Periodic {
        std::uint32_t period = 0;  // ms; 0 while the slot is stopped
        std::uint64_t due = 0;     // MonotonicMs() of the next tick
    };
    // A TimerTick for a timer whose tick is due at `now`, moving its schedule on.
    bool TakeDueTick(std::uint64_t now, SysEvent& event);
    // Milliseconds from `now` to the next tick of any timer; -1 without timers.
    std::int64_t UntilNextTick(std::uint64_t now) const;

    // The window's frame in memory shared with the X server, when the server
    // offers it and its pixels have the back buffer's layout; else frames go
    // through SDL's window surface.
    struct SharedFrame;
    std::unique_ptr<SharedFrame> OpenSharedFrame(int width, int height);
    std::unique_ptr<SharedFrame> frame_;

    // Whether SDL could have an event to hand out: one in its queue or in
    // Xlib's, bytes from the X server, or its own deferred work due.
    bool EventsMayWait(std::uint64_t now);

    bool initialised_ = false;
    int xFd_ = -1;                // the X connection of the open window
    void* xDisplay_ = nullptr;    // its Display
    std::uint64_t lastPump_ = 0;  // MonotonicMs() of SDL's last look at the X connection
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;  // the arrow, shown over the window
    // Per SDL scancode, the virtual key its last down was reported as, so that
    // its release reports the same key even if NumLock changed in between.
    static constexpr int kScancodes = 512;
    int downKey_[kScancodes] = {};
    Periodic timers_[kMaxTimers] = {};
    std::uint32_t audioDevice_ = 0;  // SDL's device id; 0 while closed
    AudioCallback audioCallback_ = nullptr;
    void* audioUser_ = nullptr;
    static void AudioThunk(void* self, std::uint8_t* stream, int bytes);
};

// Translates an SDL keycode to a virtual-key code; 0 when it has none. With
// NumLock off the keypad's digits and point are the navigation keys.
int VirtualKeyFromSdl(int sdlKeycode, bool numLock);
// The SDL keycode that SDL reports for a key whose unshifted X keysym is
// `keysym`; 0 for keys that have no virtual-key code.
int SdlKeycodeFromKeysym(unsigned long keysym);

}  // namespace pf
