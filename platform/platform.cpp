#include "platform/platform.h"

#include "platform/audio.h"
#include "platform/error.h"

namespace pf {

namespace {
Platform* current = nullptr;
}

Platform::Platform(System& system) : system(system), previous_(current) {
    current = this;
}

Platform::~Platform() {
    audio.reset();  // the mixer stops before anything it reads can go
    if (graphics) {
        graphics.reset();  // before the window's frame memory goes
        system.CloseWindow();
    }
    current = previous_;
}

Platform& Platform::Current() {
    if (current == nullptr) Stop("the platform is not running");
    return *current;
}

Platform* Platform::Active() {
    return current;
}

void Platform::PumpMessages() {
    SysEvent event;
    while (system.Poll(event)) Dispatch(event);
}

void Platform::WaitMessages() {
    SysEvent event;
    system.Wait(event);
    Dispatch(event);
    PumpMessages();
}

void Platform::Dispatch(const SysEvent& event) {
    switch (event.kind) {
        case SysEvent::Kind::KeyDown:
            input.KeyPressed(event.key, event.repeat);
            break;
        case SysEvent::Kind::KeyUp:
            input.KeyReleased(event.key);
            break;
        case SysEvent::Kind::FocusLost:
        case SysEvent::Kind::FocusGained:
            ResetInput();
            // A window that keeps the display awake does so only while it has the focus.
            if (windowStyle.keepDisplayAwake && graphics)
                system.KeepDisplayAwake(event.kind == SysEvent::Kind::FocusGained);
            break;
        case SysEvent::Kind::TimerTick:
            timers.Tick(event.timer, event.serial);
            break;
        case SysEvent::Kind::WindowGone:
            trace.Handled(event);
            Stop("the window was destroyed from outside");
        case SysEvent::Kind::CloseRequest:  // swallowed: only the game's own keys end it
        case SysEvent::Kind::Other:
            break;
    }
    trace.Handled(event);
}

void Platform::ResetInput() {
    KeySet down;
    system.KeysDown(down);
    input.Reset(down);
}

void InitFacilities() {
    Platform& platform = Platform::Current();
    if (platform.facilitiesReady) return;
    std::string error;
    if (!platform.system.Init(error)) Stop(error);
    // The picture and sound decoders need no preparation.
    if (!platform.audio) platform.audio = std::make_unique<AudioOutput>(platform.system);
    platform.facilitiesReady = true;
}

}  // namespace pf
