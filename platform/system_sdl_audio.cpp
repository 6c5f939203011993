// SdlSystem's sound output: SDL's audio device, opened on first use.
#include "platform/system_sdl.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstring>

namespace pf {

namespace {

// ALSA writes lines of its own to stderr when no sound card answers. While
// the device opens they go nowhere: the silent output says why in one line.
class QuietAlsa {
  public:
    QuietAlsa() {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
        library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);  // SDL's own copy
        if (library_ == nullptr) return;
        set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_ != nullptr) set_(&Quiet);
    }
    ~QuietAlsa() {
        if (set_ != nullptr) set_(nullptr);  // ALSA's default handler again
        if (library_ != nullptr) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void Quiet(const char*, int, const char*, int, const char*, ...) {}
    void* library_ = nullptr;
    SetHandler set_ = nullptr;
};

}  // namespace

void SdlSystem::AudioThunk(void* self, std::uint8_t* stream, int bytes) {
    auto* system = static_cast<SdlSystem*>(self);
    system->audioCallback_(system->audioUser_, reinterpret_cast<std::int16_t*>(stream),
                           bytes / static_cast<int>(sizeof(std::int16_t)));
}

std::uint32_t SdlSystem::OpenDevice(const AudioFormat& wish, AudioFormat& got, std::string& error,
                                    bool keepSubsystem) {
    // SDL's own audio subsystem, brought up only now: a program that plays
    // nothing never touches the sound system.
    if (!audioSubsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return 0;
        }
        audioSubsystem_ = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = wish.rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(wish.channels);
    wanted.samples = static_cast<Uint16>(wish.frames);
    wanted.callback = &SdlSystem::AudioThunk;
    wanted.userdata = this;
    SDL_AudioSpec taken{};
    SDL_AudioDeviceID device = 0;
    {
        QuietAlsa quiet;
        // Samples stay 16-bit (SDL converts for the device when it must); rate
        // and channel count are the device's own, the sounds are converted to
        // them. The device opens paused: the callback does not run until OpenAudio.
        device =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &taken,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    if (device == 0) {
        error = SDL_GetError();  // SDL keeps the error of each thread apart
        if (!keepSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audioSubsystem_ = false;
        }
        return 0;
    }
    got.rate = taken.freq;
    got.channels = taken.channels;
    got.frames = taken.samples;
    return device;
}

void SdlSystem::PrepareAudio(const AudioFormat& format) {
    if (audioDevice_ != 0 || audioOpener_ != nullptr) return;
    prepared_ = PreparedAudio{};
    prepared_.wish = format;
    // SDL's search for an output (PulseAudio, then ALSA) takes about 30 ms
    // on a machine without sound; the game thread opens the window and loads
    // meanwhile. All SDL calls here are the audio subsystem's, which the game
    // thread does not touch until OpenAudio has joined this thread. When there
    // is no output, the subsystem stays up until CloseAudio: taking it down
    // waits for SDL's ALSA device watcher, which sleeps in steps of 100 ms,
    // and the first sound operation would wait for that.
    // An SDL thread, so that SDL frees what it keeps for the thread (its error
    // text) when the thread ends. Without one, OpenAudio opens the device itself.
    audioOpener_ = SDL_CreateThread(
        [](void* self) {
            auto* system = static_cast<SdlSystem*>(self);
            PreparedAudio& prepared = system->prepared_;
            prepared.device = system->OpenDevice(prepared.wish, prepared.got, prepared.error, true);
            return 0;
        },
        "audio opener", this);
}

bool SdlSystem::JoinPreparedAudio() {
    if (audioOpener_ == nullptr) return false;
    SDL_WaitThread(audioOpener_, nullptr);
    audioOpener_ = nullptr;
    return true;
}

bool SdlSystem::OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                          std::string& error) {
    if (audioDevice_ != 0) {
        error = "the sound output is already open";
        return false;
    }
    AudioFormat got;
    if (JoinPreparedAudio()) {  // opened for the same wish (the contract of PrepareAudio)
        audioDevice_ = prepared_.device;
        got = prepared_.got;
        error = prepared_.error;
        prepared_ = PreparedAudio{};
    } else {
        audioDevice_ = OpenDevice(format, got, error, false);
    }
    if (audioDevice_ == 0) return false;
    format = got;
    // The mixer may run from the moment the device is no longer paused.
    audioCallback_ = callback;
    audioUser_ = user;
    SDL_PauseAudioDevice(audioDevice_, 0);
    return true;
}

void SdlSystem::LockAudio() {
    if (audioDevice_ != 0) SDL_LockAudioDevice(audioDevice_);
}

void SdlSystem::UnlockAudio() {
    if (audioDevice_ != 0) SDL_UnlockAudioDevice(audioDevice_);
}

void SdlSystem::CloseAudio() {
    // A device prepared and never taken closes here too.
    if (JoinPreparedAudio()) {
        audioDevice_ = prepared_.device;
        prepared_ = PreparedAudio{};
    }
    // Returns once SDL's audio thread has ended: the callback cannot run after this.
    if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem_ = false;
}

}  // namespace pf
