// The real system: SDL2 for the display, events, timer thread and presenting.
#pragma once

#include <cstdint>

#include "platform/system.h"
#include "platform/timer.h"

struct SDL_Window;
struct SDL_Cursor;

namespace pf {

class SdlSystem : public System {
  public:
    ~SdlSystem() override;

    bool Init(std::string& error) override;
    bool Poll(SysEvent& event) override;
    void Wait(SysEvent& event) override;
    void KeysDown(KeySet& keys) override;
    std::uint32_t Millis() override;
    void Sleep(std::uint32_t ms) override;
    bool DesktopSize(int& width, int& height) override;
    bool OpenWindow(const WindowRequest& request, std::string& error) override;
    void Present(const std::uint32_t* pixels, int width, int height) override;
    void CloseWindow() override;
    bool StartTimer(int slot, std::uint32_t periodMs) override;
    void StopTimer(int slot) override;

    struct TimerState;  // shared with SDL's timer thread

  private:
    bool initialised_ = false;
    int wakeFd_ = -1;  // eventfd the timer thread writes after each tick
    int xFd_ = -1;     // the X connection of the open window
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;  // the arrow, shown over the window
    // Per SDL scancode, the virtual key its last down was reported as, so that
    // its release reports the same key even if NumLock changed in between.
    static constexpr int kScancodes = 512;
    int downKey_[kScancodes] = {};
    int timerIds_[kMaxTimers] = {};
    TimerState* timerStates_[kMaxTimers] = {};
};

// Translates an SDL keycode to a virtual-key code; 0 when it has none. With
// NumLock off the keypad's digits and point are the navigation keys.
int VirtualKeyFromSdl(int sdlKeycode, bool numLock);
// The SDL keycode that SDL reports for a key whose unshifted X keysym is
// `keysym`; 0 for keys that have no virtual-key code.
int SdlKeycodeFromKeysym(unsigned long keysym);

}  // namespace pf
