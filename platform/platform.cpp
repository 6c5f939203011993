#include "platform/platform.h"

#include "platform/error.h"

namespace pf {

namespace {
Platform* current = nullptr;
}

Platform::Platform(System& system) : system(system), previous_(current) {
    current = this;
}

Platform::~Platform() {
    if (graphics) {
        system.CloseWindow();
        graphics.reset();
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
            input.Reset();
            break;
        case SysEvent::Kind::TimerTick:
            timers.Tick(event.timer);
            break;
        case SysEvent::Kind::CloseRequest:  // swallowed: only the game's own keys end it
        case SysEvent::Kind::Other:
            break;
    }
    trace.Handled(event);
}

void InitFacilities() {
    Platform& platform = Platform::Current();
    if (platform.facilitiesReady) return;
    std::string error;
    if (!platform.system.Init(error)) Stop(error);
    platform.facilitiesReady = true;
}

}  // namespace pf
