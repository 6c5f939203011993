// The real system: SDL2 for the display, events, timer thread and presenting.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system.h"
#include "platform/timer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pf {

class SdlSystem : public System {
  public:
    ~SdlSystem() override;

    bool Init(std::string& error) override;
    bool Poll(SysEvent& event) override;
    void Wait(SysEvent& event) override;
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
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int timerIds_[kMaxTimers] = {};
    TimerState* timerStates_[kMaxTimers] = {};
    std::vector<TimerState*> retiredTimers_;  // stopped; freed after SDL_Quit
};

// Translates an SDL keycode to a virtual-key code; 0 when it has none.
int VirtualKeyFromSdl(int sdlKeycode);

}  // namespace pf
