// The scripted system for headless tests: a virtual millisecond clock, timer
// ticks and injected events delivered at their virtual times, every present
// recorded, and a sound output mixed on the virtual clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/system.h"

namespace pf {

class ScriptedSystem : public System {
  public:
    struct Frame {
        std::uint32_t time = 0;  // virtual clock when presented
        Surface picture;         // empty unless keepPictures
    };

    // Thrown when the game would wait for an event that the script never delivers.
    struct Exhausted : std::runtime_error {
        Exhausted() : std::runtime_error("scripted system: waiting with nothing scheduled") {}
    };

    bool Init(std::string& error) override;
    bool Poll(SysEvent& event) override;
    void Wait(SysEvent& event) override;
    void KeysDown(KeySet& keys) override { keys = keysDown; }
    std::uint32_t Millis() override { return now; }
    void Sleep(std::uint32_t ms) override;
    bool DesktopSize(int& width, int& height) override;
    bool OpenWindow(const WindowRequest& request, std::string& error) override;
    void Present(const std::uint32_t* pixels, int width, int height) override;
    void CloseWindow() override { windowOpen = false; }
    bool StartTimer(int slot, std::uint32_t periodMs, std::uint32_t serial) override;
    void StopTimer(int slot) override;
    void KeepDisplayAwake(bool awake) override;
    bool OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                   std::string& error) override;
    void LockAudio() override {}
    void UnlockAudio() override {}
    void CloseAudio() override;

    // Script: an event pending now, or due at virtual time `at`.
    void Push(const SysEvent& event);
    void PushAt(std::uint32_t at, const SysEvent& event);
    void PressKey(int key) { Push({SysEvent::Kind::KeyDown, key}); }
    void ReleaseKey(int key) { Push({SysEvent::Kind::KeyUp, key}); }
    void Advance(std::uint32_t ms);

    // Called at the start of every Poll, so answers may change between two queries.
    std::function<void()> onPoll;
    // Called after every present with its index (0 for the first).
    std::function<void(int)> onPresent;

    std::uint32_t now = 1000;  // virtual clock, ms
    bool desktopKnown = true;  // false: DesktopSize fails
    int desktopWidth = 1024, desktopHeight = 768;
    KeySet keysDown;  // what KeysDown reports: the keys physically held
    bool failInit = false, failWindow = false, failTimer = false;
    bool keepPictures = true;
    bool windowOpen = false;
    WindowRequest window;
    std::vector<Frame> presents;
    std::vector<std::uint32_t> sleeps;  // every Sleep, in order
    int polls = 0;

    // The display: every KeepDisplayAwake, in order.
    std::vector<bool> displayAwake;

    // Sound: the output opens with the wish, or with the fields of `audioTakes`
    // that are not 0, unless `failAudio`. Buffer k is mixed once the virtual
    // clock reaches k buffer lengths after the opening (as time passes in
    // Advance, Sleep and a blocking Wait, and at every Poll).
    bool failAudio = false;
    AudioFormat audioTakes;
    bool audioOpen = false;
    AudioFormat audio;  // of the open (or last) output
    int audioCloses = 0;
    bool keepMixed = true;
    std::vector<std::int16_t> mixed;  // every sample mixed, in order, unless !keepMixed
    std::uint64_t buffersMixed = 0;

  private:
    struct Periodic {
        std::uint32_t period = 0;
        std::uint32_t next = 0;
        std::uint32_t serial = 0;
    };
    // Moves due events (timer ticks, scheduled ones) into the pending queue.
    void Release();
    bool NextDue(std::uint32_t& at) const;
    // Mixes the buffers that the virtual clock has reached.
    void RunAudio();

    std::deque<SysEvent> pending_;
    std::multimap<std::uint32_t, SysEvent> scheduled_;
    std::map<int, Periodic> timers_;
    AudioCallback audioCallback_ = nullptr;
    void* audioUser_ = nullptr;
    std::uint32_t audioOpenedAt_ = 0;
    std::vector<std::int16_t> buffer_;
};

}  // namespace pf
