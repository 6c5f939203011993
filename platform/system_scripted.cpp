/*
 * Runs the scripted system on its virtual clock: injected events wait in a pending queue, and
 * scheduled events and timer ticks join it once the clock reaches their time. Poll and Wait hand
 * out the oldest pending event, and sound buffers are mixed as the clock passes them.
 */
#include "platform/system_scripted.h"

namespace pf {

bool ScriptedSystem::Init(std::string& error) {
    if (failInit) {
        error = "no display available (scripted)";
        return false;
    }
    return true;
}

void ScriptedSystem::Push(const SysEvent& event) {
    pending_.push_back(event);
}

void ScriptedSystem::PushAt(std::uint32_t at, const SysEvent& event) {
    scheduled_.emplace(at, event);
}

// Each pass takes the earliest due time, where a scheduled event goes before any tick and only one
// tick is posted. A timer of period 30 started at 1000, with now at 1100, posts ticks for 1030,
// 1060 and 1090 and is left due at 1120.
void ScriptedSystem::Release() {
    // Everything due by now, in time order; ticks of one timer are posted one by one.
    for (;;) {
        std::uint32_t at = 0;
        // The signed difference keeps the test right across the 2^32 wrap: at 0xFFFFFFF0 with now
        // at 0x10 gives -32, so it is due.
        if (!NextDue(at) || static_cast<std::int32_t>(at - now) > 0) return;
        auto first = scheduled_.begin();
        bool scheduledFirst = first != scheduled_.end() && first->first == at;
        if (scheduledFirst) {
            pending_.push_back(first->second);
            scheduled_.erase(first);
            continue;
        }
        for (auto& [slot, timer] : timers_) {
            if (timer.next == at) {
                SysEvent tick;
                tick.kind = SysEvent::Kind::TimerTick;
                tick.timer = slot;
                tick.serial = timer.serial;
                pending_.push_back(tick);
                timer.next += timer.period;
                break;
            }
        }
    }
}

// Finds the earliest of the first scheduled time and every timer's next tick, comparing by signed
// difference; false when nothing is scheduled and no timer runs.
bool ScriptedSystem::NextDue(std::uint32_t& at) const {
    bool any = false;
    if (!scheduled_.empty()) {
        at = scheduled_.begin()->first;
        any = true;
    }
    for (const auto& entry : timers_) {
        std::uint32_t next = entry.second.next;
        if (!any || static_cast<std::int32_t>(next - at) < 0) at = next;
        any = true;
    }
    return any;
}

bool ScriptedSystem::Poll(SysEvent& event) {
    // onPoll runs before anything is read, so a test can change keysDown or push events in time
    // for this poll; the clock does not move here.
    ++polls;
    if (onPoll) onPoll();
    RunAudio();
    Release();
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void ScriptedSystem::Wait(SysEvent& event) {
    Release();
    if (pending_.empty()) {
        std::uint32_t at = 0;
        if (!NextDue(at)) throw Exhausted();
        if (static_cast<std::int32_t>(at - now) > 0) now = at;  // time passes while blocked
        RunAudio();
        Release();
    }
    // Release has just posted what fell due at the new time, so the queue is not empty here.
    event = pending_.front();
    pending_.pop_front();
}

void ScriptedSystem::Sleep(std::uint32_t ms) {
    sleeps.push_back(ms);
    // Only the sound catches up; events that fell due wait for the next Poll or Wait.
    now += ms;
    RunAudio();
}

void ScriptedSystem::Advance(std::uint32_t ms) {
    now += ms;
    RunAudio();
}

bool ScriptedSystem::DesktopSize(int& width, int& height) {
    if (!desktopKnown) return false;
    width = desktopWidth;
    height = desktopHeight;
    return true;
}

bool ScriptedSystem::OpenWindow(const WindowRequest& request, std::string& error) {
    if (failWindow) {
        error = "the window could not be created (scripted)";
        return false;
    }
    window = request;
    windowOpen = true;
    return true;
}

void ScriptedSystem::Present(const std::uint32_t* pixels, int width, int height) {
    Frame frame;
    frame.time = now;
    if (keepPictures) {
        frame.picture = Surface(width, height);
        frame.picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    }
    presents.push_back(std::move(frame));
    if (onPresent) onPresent(static_cast<int>(presents.size()) - 1);
}

bool ScriptedSystem::StartTimer(int slot, std::uint32_t periodMs, std::uint32_t serial) {
    if (failTimer) return false;
    // The first tick comes one period from now; starting a running slot again replaces its period,
    // next time and serial.
    timers_[slot] = Periodic{periodMs, now + periodMs, serial};
    return true;
}

void ScriptedSystem::StopTimer(int slot) {
    // A timer thread would have queued the ticks due so far: they stay queued.
    Release();
    timers_.erase(slot);
}

void ScriptedSystem::KeepDisplayAwake(bool awake) {
    displayAwake.push_back(awake);
}

bool ScriptedSystem::OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                               std::string& error) {
    if (failAudio) {
        error = "no audio device (scripted)";
        return false;
    }
    if (audioOpen) {
        error = "the sound output is already open";
        return false;
    }
    // Fields of audioTakes above 0 override the wish and are written back into format.
    if (audioTakes.rate > 0) format.rate = audioTakes.rate;
    if (audioTakes.channels > 0) format.channels = audioTakes.channels;
    if (audioTakes.frames > 0) format.frames = audioTakes.frames;
    audio = format;
    audioOpen = true;
    audioCallback_ = callback;
    audioUser_ = user;
    audioOpenedAt_ = now;
    buffersMixed = 0;
    buffer_.assign(static_cast<std::size_t>(format.frames) * format.channels, 0);
    return true;
}

void ScriptedSystem::CloseAudio() {
    if (!audioOpen) return;
    audioOpen = false;
    audioCallback_ = nullptr;
    ++audioCloses;
}

void ScriptedSystem::RunAudio() {
    if (!audioOpen) return;
    const std::uint64_t elapsed = now - audioOpenedAt_;
    // Buffer 0 is mixed at the opening (the + 1), then one more per buffer length: at rate 44100
    // with 1024 frames, 100 ms gives 4410000 / 1024000 = 4, so buffers 0 to 4.
    const std::uint64_t due =
        elapsed * audio.rate / (1000 * static_cast<std::uint64_t>(audio.frames)) + 1;
    while (buffersMixed < due) {
        audioCallback_(audioUser_, buffer_.data(), static_cast<int>(buffer_.size()));
        ++buffersMixed;
        if (keepMixed) mixed.insert(mixed.end(), buffer_.begin(), buffer_.end());
    }
}

}  // namespace pf
