// The sound output, channels and loading sounds for it.
#include "platform/audio.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/error.h"
#include "platform/platform.h"

namespace pf {

namespace {

AudioOutput& CurrentOutput() {
    Platform& platform = Platform::Current();
    if (!platform.audio) platform.audio = std::make_unique<AudioOutput>(platform.system);
    return *platform.audio;
}

// The current platform's output, started: the first sound operation opens it.
AudioOutput& StartedOutput() {
    AudioOutput& output = CurrentOutput();
    output.Start();
    return output;
}

// Excludes the mixer for one scope.
class AudioLock {
  public:
    explicit AudioLock(System& system) : system_(system) { system_.LockAudio(); }
    ~AudioLock() { system_.UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

  private:
    System& system_;
};

}  // namespace

AudioOutput::~AudioOutput() {
    Stop();
}

void AudioOutput::Prepare() {
    if (!started_) system_.PrepareAudio(kDefaultAudioFormat);
}

void AudioOutput::Start() {
    if (started_) return;
    started_ = true;
    // In place before the output runs, so that the callback always has it.
    mixer_ = std::make_unique<Mixer>();
    AudioFormat format = kDefaultAudioFormat;
    std::string error;
    if (!system_.OpenAudio(format, &AudioOutput::Callback, this, error)) {
        mixer_.reset();
        std::fprintf(stderr, "no sound output (%s): playing silently\n", error.c_str());
        std::fflush(stderr);
        return;
    }
    format_ = format;
}

void AudioOutput::Callback(void* user, std::int16_t* out, int samples) {
    static_cast<AudioOutput*>(user)->mixer_->Mix(out, static_cast<std::size_t>(samples));
}

void AudioOutput::Attach(TChannel& channel) {
    if (!mixer_) return;
    channels_.push_back(&channel);
    channel.output = this;
    AudioLock lock(system_);
    mixer_->Attach(channel.voice);
}

void AudioOutput::Detach(TChannel& channel) {
    {
        AudioLock lock(system_);
        mixer_->Detach(channel.voice);
    }
    channels_.erase(std::find(channels_.begin(), channels_.end(), &channel));
    channel.output = nullptr;
}

void AudioOutput::Play(TChannel& channel, const SoundRef& sound) {
    // The sound played until now stays alive until the mixer can no longer read it.
    SoundRef previous = std::exchange(channel.sound, sound);
    AudioLock lock(system_);
    Mixer::Start(channel.voice, sound->pcm.samples.data(), sound->pcm.samples.size());
}

bool AudioOutput::Playing(const TChannel& channel) {
    AudioLock lock(system_);
    return channel.voice.playing;
}

void AudioOutput::Stop() {
    if (!mixer_) return;
    system_.CloseAudio();
    for (TChannel* channel : channels_) {
        channel->output = nullptr;
        channel->voice.playing = false;
    }
    channels_.clear();
    mixer_.reset();
}

TChannel::~TChannel() {
    if (output != nullptr) output->Detach(*this);
}

SoundRef LoadSound(const std::string& path, int /*flags*/) {
    std::string error;
    // Decoded while a prepared output may still be opening; converted for it once open.
    std::optional<Pcm> pcm = ReadSoundFile(path, error);
    const AudioFormat& format = StartedOutput().Format();
    if (pcm && !ConvertSound(path, *pcm, format.rate, format.channels, error)) pcm.reset();
    if (!pcm) {
        SetLastError(error);
        return nullptr;
    }
    auto sound = std::make_shared<TSound>();
    sound->pcm = std::move(*pcm);
    return sound;
}

void PrepareSoundOutput() {
    CurrentOutput().Prepare();
}

ChannelRef AllocChannel() {
    AudioOutput& output = StartedOutput();
    auto channel = std::make_shared<TChannel>();
    output.Attach(*channel);
    return channel;
}

void PlaySound(const SoundRef& sound, const ChannelRef& channel) {
    if (!sound || !channel || channel->output == nullptr) return;
    const AudioFormat& format = channel->output->Format();
    // A sound loaded for another output's format cannot be mixed into this one.
    if (sound->pcm.rate != format.rate || sound->pcm.channels != format.channels) return;
    channel->output->Play(*channel, sound);
}

bool ChannelPlaying(const ChannelRef& channel) {
    return channel && channel->output != nullptr && channel->output->Playing(*channel);
}

void StopSoundOutput() {
    Platform* platform = Platform::Active();
    if (platform != nullptr && platform->audio) platform->audio->Stop();
}

}  // namespace pf
