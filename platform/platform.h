// The platform context: the facilities of one running program.
//
// A Platform owns the input state, the timer table, the random generator,
// the window's graphics and the sound output, and reaches the system through
// its `System`. The start-up makes one over SdlSystem; tests make one over
// ScriptedSystem. The free functions of the other headers act on the current one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "platform/trace.h"
#include "platform/window.h"

namespace pf {

class AudioOutput;

class Platform {
  public:
    explicit Platform(System& system);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The current platform; stops the program if there is none.
    static Platform& Current();
    // The current platform, or nullptr when none runs (for clean-up paths).
    static Platform* Active();

    System& system;
    Input input;
    TimerTable timers;
    TwisterRandom twister;
    RandomSource* random = &twister;  // tests may point this at a scripted source
    Trace trace;                      // off unless the start-up or a test opens it
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<AudioOutput> audio;  // made ready by the facilities, opened by the first sound
    std::string appTitle = "Korvane Application";
    WindowStyle windowStyle;  // of the program's one window
    // Test observer: called with the key code at the start of every key query.
    std::function<void(int)> onKeyQuery;
    bool facilitiesReady = false;

    // Handles every pending message.
    void PumpMessages();
    // Blocks for one message, then handles it and every other pending one.
    void WaitMessages();
    void Dispatch(const SysEvent& event);
    // Clears polled input; the keys that the system reports down now stay up
    // until they are released.
    void ResetInput();

  private:
    Platform* previous_ = nullptr;
};

// Makes the facilities ready, in this order: the system side (messages,
// timers; stops the program with a message when it cannot), the picture
// decoders, the sound output (available, opened by the first sound
// operation), the sound decoder; drawing and polled input come with the window.
void InitFacilities();

}  // namespace pf
