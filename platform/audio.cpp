// Placeholder until the mixer lands: sounds decode, the output is silent.
#include "platform/audio.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <vector>

#include "platform/error.h"

namespace pf {

class TSound {
  public:
    int channels = 0;
    long rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
};

class TChannel {};

SoundRef LoadSound(const std::string& path, int /*flags*/) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        SetLastError("cannot load \"" + path + "\": not a readable Ogg Vorbis file");
        return nullptr;
    }
    auto sound = std::make_shared<TSound>();
    vorbis_info* info = ov_info(&file, -1);
    sound->channels = info->channels;
    sound->rate = info->rate;
    char buffer[4096];
    int section = 0;
    for (;;) {
        long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            ov_clear(&file);
            SetLastError("cannot load \"" + path + "\": corrupt Ogg Vorbis data");
            return nullptr;
        }
        auto* s = reinterpret_cast<std::int16_t*>(buffer);
        sound->samples.insert(sound->samples.end(), s, s + got / 2);
    }
    ov_clear(&file);
    return sound;
}

ChannelRef AllocChannel() {
    return std::make_shared<TChannel>();
}

void PlaySound(const SoundRef& /*sound*/, const ChannelRef& /*channel*/) {}

bool ChannelPlaying(const ChannelRef& /*channel*/) {
    return false;
}

}  // namespace pf
