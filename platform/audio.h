// Sounds and channels.
//
// A sound is an Ogg Vorbis file decoded once, at load, into 16-bit samples
// and converted to the output's rate and channel count. A channel plays one
// sound at a time; playing a sound on it starts that sound from its beginning
// in place of whatever the channel played. The mixer runs off the game
// thread; the game thread only starts sounds and asks whether a channel is
// still playing. When no sound output can be opened, sounds still load,
// playing does nothing and no channel is ever playing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/system.h"

namespace pf {

class TSound;
class TChannel;
using SoundRef = std::shared_ptr<TSound>;
using ChannelRef = std::shared_ptr<TChannel>;

// Loads and decodes a sound file; flags 0 plays it once. The first sound
// operation opens the sound output. Empty on failure (LastError() names the
// file and the cause).
SoundRef LoadSound(const std::string& path, int flags = 0);
// For a program that will play sound: begins opening the sound output off the
// game thread, while the window opens and the pictures load. The first sound
// operation waits for it and starts the output as it would have opened it
// (the same format; the silent output and its one line when there is none).
void PrepareSoundOutput();
// A new idle channel.
ChannelRef AllocChannel();
// Starts `sound` from its beginning on `channel`, replacing what it played.
// The channel reports playing from the moment this returns.
void PlaySound(const SoundRef& sound, const ChannelRef& channel);
// True from PlaySound until the sound's last sample has been mixed.
bool ChannelPlaying(const ChannelRef& channel);

// --- platform side -------------------------------------------------------------

// Largest sound accepted, in samples (frames × channels), before and after
// conversion: 128 MiB of samples, over ten minutes of 48 kHz stereo.
constexpr std::size_t kMaxSoundSamples = std::size_t{1} << 26;
constexpr int kMaxSoundChannels = 8;
// The format sounds are converted to when no output could be opened.
constexpr AudioFormat kDefaultAudioFormat{44100, 2, 1024};

// Decoded sound: interleaved signed 16-bit samples.
struct Pcm {
    int rate = 0;      // frames a second
    int channels = 0;  // samples a frame
    std::vector<std::int16_t> samples;
    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

class TSound {
  public:
    Pcm pcm;  // in the format of the output it was loaded for
};

class AudioOutput;

class TChannel {
  public:
    TChannel() = default;
    ~TChannel();
    TChannel(const TChannel&) = delete;
    TChannel& operator=(const TChannel&) = delete;

    AudioOutput* output = nullptr;  // null with the silent output and once it is stopped
    SoundRef sound;                 // keeps the samples the voice reads alive
    Voice voice;                    // read and written by the mixer inside the lock
};

// The program's sound output: the mixer and the system's device behind it.
// Made available by the facilities, started by the first sound operation.
class AudioOutput {
  public:
    explicit AudioOutput(System& system) : system_(system) {}
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Lets the system begin opening its output for Start, off this thread.
    void Prepare();
    // Opens the system's output the first time; when it cannot, the output
    // stays silent (one line on stderr says why).
    void Start();
    bool Started() const { return started_; }
    // What sounds are converted to: the device's format, or the default.
    const AudioFormat& Format() const { return format_; }

    // A new channel joins the mix; with the silent output it stays apart.
    void Attach(TChannel& channel);
    // An attached channel leaves the mix (its destructor).
    void Detach(TChannel& channel);
    // Starts `sound` (in this output's format) on an attached channel.
    void Play(TChannel& channel, const SoundRef& sound);
    bool Playing(const TChannel& channel);

    // Closes the device, then leaves every channel silent: no sample is read
    // after this returns, so sounds may be freed in any order.
    void Stop();

  private:
    static void Callback(void* user, std::int16_t* out, int samples);

    System& system_;
    bool started_ = false;
    AudioFormat format_ = kDefaultAudioFormat;
    std::unique_ptr<Mixer> mixer_;     // null while silent
    std::vector<TChannel*> channels_;  // attached ones; game thread only
};

// Stops the current platform's sound output (the end of the program).
void StopSoundOutput();

// Decodes Ogg Vorbis bytes. On failure returns nothing and sets `cause`
// ("truncated Ogg Vorbis data", ...). Never prints, never exits. A long
// single stream is decoded by up to `decoders` decoders at once (0: as many
// as the machine and the length make worth it), each over its own stretch,
// all of them done when this returns; the samples are exactly those of one
// decoder, and a file that any stretch finds fault with is decoded again by
// one, for its cause. `used`, when given, receives how many decoders gave
// the samples.
std::optional<Pcm> DecodeOgg(const std::uint8_t* data, std::size_t size, std::string& cause,
                             int decoders = 0, int* used = nullptr);
// Converts `pcm` to `rate` and `channels` with SDL's converter. False with a cause.
bool ConvertPcm(Pcm& pcm, int rate, int channels, std::string& cause);
// Reads and decodes a sound file to `rate` and `channels`. On failure returns
// nothing and sets `error` to a message naming the file and the cause.
std::optional<Pcm> ReadSound(const std::string& path, int rate, int channels, std::string& error);
// ReadSound in two steps: the file's own samples, then those converted.
std::optional<Pcm> ReadSoundFile(const std::string& path, std::string& error);
bool ConvertSound(const std::string& path, Pcm& pcm, int rate, int channels, std::string& error);

}  // namespace pf
