// The real system: SDL2 for the display, events, timer thread, presenting and
// the sound output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/timer.h"

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Thread;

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
    bool StartTimer(int slot, std::uint32_t periodMs, std::uint32_t serial) override;
    void StopTimer(int slot) override;
    void KeepDisplayAwake(bool awake) override;
    void PrepareAudio(const AudioFormat& format) override;
    bool OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                   std::string& error) override;
    void LockAudio() override;
    void UnlockAudio() override;
    void CloseAudio() override;

    struct TimerState;  // shared with SDL's timer thread

  private:
    // The window's frame of our own in the back buffer's layout: in memory
    // shared with the X server (`shared`), else in ours, put with each present.
    // Without MIT-SHM on the server frames go through SDL's window surface.
    struct WindowFrame;
    struct WindowFrameDeleter {  // defined with the window, where the frame is complete
        void operator()(WindowFrame* frame) const;
    };
    using WindowFramePtr = std::unique_ptr<WindowFrame, WindowFrameDeleter>;
    // On the window's X connection `display` (a Display*) and its X window.
    WindowFramePtr OpenFrame(void* display, unsigned long xwindow, int width, int height,
                             bool shared);
    WindowFramePtr frame_;

    // True once after an X error said that someone else destroyed the open window.
    bool TakeWindowGone();
    bool windowGoneTaken_ = false;

    // Whether SDL could have an event to hand out: one in its queue or in
    // Xlib's, bytes from the X server, or its own deferred work due.
    bool EventsMayWait(std::uint64_t now);

    bool initialised_ = false;
    int xFd_ = -1;                // the X connection of the open window
    void* xDisplay_ = nullptr;    // its Display
    std::uint64_t lastPump_ = 0;  // MonotonicMs() of SDL's last look at the X connection
    int wakeFd_ = -1;             // eventfd the timer thread writes after each tick
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;  // the arrow, shown over the window
    // Per SDL scancode, the virtual key its last down was reported as, so that
    // its release reports the same key even if NumLock changed in between.
    static constexpr int kScancodes = 512;
    int downKey_[kScancodes] = {};
    int timerIds_[kMaxTimers] = {};
    TimerState* timerStates_[kMaxTimers] = {};
    std::vector<TimerState*> retiredTimers_;  // stopped; freed after SDL_Quit
    std::uint32_t audioDevice_ = 0;           // SDL's device id; 0 while closed
    AudioCallback audioCallback_ = nullptr;
    void* audioUser_ = nullptr;
    static void AudioThunk(void* self, std::uint8_t* stream, int bytes);

    // SDL's audio subsystem and a device opened paused for `wish`; 0 with the
    // reason in `error` when there is none, the subsystem then down again
    // unless `keepSubsystem` (CloseAudio takes it down).
    std::uint32_t OpenDevice(const AudioFormat& wish, AudioFormat& got, std::string& error,
                             bool keepSubsystem);
    bool audioSubsystem_ = false;  // SDL's audio subsystem is up for this system
    // What PrepareAudio's thread found; read once the thread is joined.
    struct PreparedAudio {
        AudioFormat wish;
        std::uint32_t device = 0;
        AudioFormat got;
        std::string error;
    };
    // Waits for PrepareAudio's thread; true when it ran.
    bool JoinPreparedAudio();
    SDL_Thread* audioOpener_ = nullptr;
    PreparedAudio prepared_;
};

// Translates an SDL keycode to a virtual-key code; 0 when it has none. With
// NumLock off the keypad's digits and point are the navigation keys.
int VirtualKeyFromSdl(int sdlKeycode, bool numLock);
// The SDL keycode that SDL reports for a key whose unshifted X keysym is
// `keysym`; 0 for keys that have no virtual-key code.
int SdlKeycodeFromKeysym(unsigned long keysym);

}  // namespace pf
