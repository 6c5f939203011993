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

bool SdlSystem::OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                          std::string& error) {
    if (audioDevice_ != 0) {
        error = "the sound output is already open";
        return false;
    }
    // SDL's own audio subsystem, brought up only now: a program that plays
    // nothing never touches the sound system.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = format.rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = static_cast<Uint16>(format.frames);
    wanted.callback = &SdlSystem::AudioThunk;
    wanted.userdata = this;
    audioCallback_ = callback;
    audioUser_ = user;
    SDL_AudioSpec got{};
    {
        QuietAlsa quiet;
        // Samples stay 16-bit (SDL converts for the device when it must); rate
        // and channel count are the device's own, the sounds are converted to them.
        audioDevice_ =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    if (audioDevice_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    format.rate = got.freq;
    format.channels = got.channels;
    format.frames = got.samples;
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
    if (audioDevice_ == 0) return;
    // Returns once SDL's audio thread has ended: the callback cannot run after this.
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace pf
