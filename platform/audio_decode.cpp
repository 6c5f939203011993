// Sound files to samples: Ogg Vorbis decoding from memory with vorbisfile,
// and conversion to the output's format with SDL's converter.
#include <SDL.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/audio.h"
#include "platform/file.h"

namespace pf {

namespace {

// Larger files are refused before reading: ten minutes of Vorbis at its
// highest quality come to well under this.
constexpr std::int64_t kMaxSoundFileBytes = 64LL * 1024 * 1024;
// Rates outside these are no sound anyone made; they would also make the
// resampler's work absurd.
constexpr long kMinSoundRate = 1000;
constexpr long kMaxSoundRate = 768000;

// vorbisfile's reads and seeks over a buffer in memory.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

std::size_t ReadMemory(void* to, std::size_t size, std::size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const std::size_t items = std::min(count, (stream->size - stream->at) / size);
    std::memcpy(to, stream->data + stream->at, items * size);
    stream->at += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(stream->at);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(stream->size);
    if (offset < -base || offset > static_cast<ogg_int64_t>(stream->size) - base) return -1;
    stream->at = static_cast<std::size_t>(base + offset);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->at);
}

// What a walk over the pages of the bytes finds.
struct PageScan {
    // The last whole page ends a stream: a file cut short stops before its
    // end-of-stream page.
    bool ended = false;
    // One stream whose pages follow each other without a gap, a damaged
    // page or stray bytes: stretches of it decode alike from anywhere.
    bool whole = true;
};

PageScan ScanPages(const std::uint8_t* data, std::size_t size) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    PageScan scan;
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
    if (buffer != nullptr) {
        std::memcpy(buffer, data, size);
        ogg_sync_wrote(&sync, static_cast<long>(size));
        ogg_page page;
        bool first = true;
        int serial = 0;
        long next = 0;
        for (int got; (got = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (got < 0) {  // bytes skipped
                scan.whole = false;
                continue;
            }
            if (!first && (ogg_page_serialno(&page) != serial || ogg_page_pageno(&page) != next))
                scan.whole = false;
            first = false;
            serial = ogg_page_serialno(&page);
            next = ogg_page_pageno(&page) + 1;
            scan.ended = ogg_page_eos(&page) != 0;
        }
    } else {
        scan.whole = false;
    }
    ogg_sync_clear(&sync);
    return scan;
}

std::string OpenCause(int code) {
    switch (code) {
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis sound";
        default:
            return "unreadable Ogg Vorbis data";
    }
}

std::string TooLong(std::int64_t frames, int channels) {
    return "sound too long (" + std::to_string(frames) + " frames of " + std::to_string(channels) +
           " channels, limit " + std::to_string(kMaxSoundSamples) + " samples)";
}

// Vorbis orders the channels of 6, 7 and 8 differently from SDL (which puts
// the centre third and the bass fourth): SDL channel i is Vorbis channel map[i].
const int* SdlOrderFromVorbis(int channels) {
    static const int six[] = {0, 2, 1, 5, 3, 4};
    static const int seven[] = {0, 2, 1, 6, 5, 3, 4};
    static const int eight[] = {0, 2, 1, 7, 5, 6, 3, 4};
    switch (channels) {
        case 6:
            return six;
        case 7:
            return seven;
        case 8:
            return eight;
        default:
            return nullptr;
    }
}

void ToSdlOrder(Pcm& pcm) {
    const int* map = SdlOrderFromVorbis(pcm.channels);
    if (map == nullptr) return;
    std::int16_t frame[kMaxSoundChannels];
    for (std::size_t at = 0; at < pcm.samples.size(); at += pcm.channels) {
        std::copy_n(pcm.samples.begin() + at, pcm.channels, frame);
        for (int c = 0; c < pcm.channels; ++c) pcm.samples[at + c] = frame[map[c]];
    }
}

// Owns an open vorbisfile stream.
struct VorbisFile {
    OggVorbis_File file{};
    bool open = false;
    ~VorbisFile() {
        if (open) ov_clear(&file);
    }
};

const ov_callbacks kMemoryCallbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
constexpr bool kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// A decoder is started for at least this much sound when the number is left
// to DecodeOgg: less gains less than a thread costs.
constexpr double kMinStretchSeconds = 4.0;
// A long sound is cut into stretches about this long, two or more for each
// decoder: on a busy machine, ballshoot's music decodes in 27 ms so against
// 33 ms with one stretch a decoder.
constexpr double kStretchSeconds = 4.5;
// One decoder a core, up to this many.
constexpr int kMaxDecoders = 8;

int DecodersFor(int asked, std::int64_t frames, long rate) {
    std::int64_t count = asked;
    if (asked <= 0) {
        count = std::min<std::int64_t>(kMaxDecoders, std::thread::hardware_concurrency());
        count = std::min<std::int64_t>(
            count,
            frames / static_cast<std::int64_t>(kMinStretchSeconds * static_cast<double>(rate)));
    }
    return static_cast<int>(std::clamp<std::int64_t>(std::min(count, frames), 1, 64));
}

// As many stretches as there are decoders, or more (each about
// kStretchSeconds long) when the sound is long enough.
int StretchesFor(int decoders, std::int64_t frames, long rate) {
    const std::int64_t lengthy =
        frames / static_cast<std::int64_t>(kStretchSeconds * static_cast<double>(rate));
    return static_cast<int>(std::clamp<std::int64_t>(lengthy, decoders, 4 * decoders));
}

// Decodes frames [first, last) of a whole single-stream file into `out`
// (frame `first` at out[0]) with a decoder of its own, which seeks there
// (vorbisfile decodes the pre-roll that the seek needs). The last stretch
// reads on to the stream's end. False when the decoder meets anything that
// is not a clean read or the frames do not come out as counted: the caller
// then decodes the file with one decoder, which says what is wrong.
bool DecodeStretch(const std::uint8_t* data, std::size_t size, std::int64_t first,
                   std::int64_t last, bool toEnd, int channels, std::int16_t* out) {
    MemoryStream stream{data, size};
    VorbisFile vorbis;
    if (ov_open_callbacks(&stream, &vorbis.file, nullptr, 0, kMemoryCallbacks) != 0) return false;
    vorbis.open = true;
    if (first > 0 && ov_pcm_seek(&vorbis.file, first) != 0) return false;
    std::int16_t chunk[4096];
    for (std::int64_t at = first;;) {
        int link = 0;
        const long got = ov_read(&vorbis.file, reinterpret_cast<char*>(chunk), sizeof chunk,
                                 kBigEndian ? 1 : 0, 2, 1, &link);
        if (got == 0) return toEnd && at == last;
        if (got < 0 || link != 0) return false;
        std::int64_t frames = got / static_cast<long>(sizeof chunk[0]) / channels;
        if (toEnd && at + frames > last) return false;
        frames = std::min(frames, last - at);
        std::copy_n(chunk, frames * channels, out + (at - first) * channels);
        at += frames;
        if (!toEnd && at == last) return true;
    }
}

// Decodes the whole single-stream file with `decoders` decoders at once into
// `pcm.samples` (sized for `frames`): the file is cut into `stretches`, and
// each decoder takes the next stretch left until none is, so that one held
// up on a busy machine leaves its share to the others. False when any
// stretch fails.
bool DecodeStretches(const std::uint8_t* data, std::size_t size, std::int64_t frames, int decoders,
                     int stretches, Pcm& pcm) {
    pcm.samples.assign(static_cast<std::size_t>(frames) * pcm.channels, 0);
    std::vector<char> done(static_cast<std::size_t>(stretches), 0);
    std::atomic<int> next{0};
    auto decode = [&] {
        for (int k; (k = next.fetch_add(1)) < stretches;) {
            const std::int64_t first = frames * k / stretches, last = frames * (k + 1) / stretches;
            done[k] = DecodeStretch(data, size, first, last, k + 1 == stretches, pcm.channels,
                                    pcm.samples.data() + first * pcm.channels);
        }
    };
    {
        std::vector<std::jthread> others;  // joined when this scope ends
        for (int k = 1; k < decoders; ++k) {
            try {
                others.emplace_back(decode);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: fewer decoders share the stretches
            }
        }
        decode();
    }
    return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

}  // namespace

std::optional<Pcm> DecodeOgg(const std::uint8_t* data, std::size_t size, std::string& cause,
                             int decoders, int* used) {
    if (used != nullptr) *used = 1;
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) {
        cause = "not an Ogg Vorbis sound";
        return std::nullopt;
    }
    const PageScan scan = ScanPages(data, size);
    if (!scan.ended) {
        cause = "truncated Ogg Vorbis data";
        return std::nullopt;
    }
    MemoryStream stream{data, size};
    VorbisFile vorbis;
    const int opened = ov_open_callbacks(&stream, &vorbis.file, nullptr, 0, kMemoryCallbacks);
    if (opened != 0) {
        cause = OpenCause(opened);
        return std::nullopt;
    }
    vorbis.open = true;

    const vorbis_info* info = ov_info(&vorbis.file, -1);
    if (info == nullptr) {
        cause = "unreadable Ogg Vorbis data";
        return std::nullopt;
    }
    if (info->channels < 1 || info->channels > kMaxSoundChannels) {
        cause = "unsupported channel count (" + std::to_string(info->channels) + ", limit " +
                std::to_string(kMaxSoundChannels) + ")";
        return std::nullopt;
    }
    if (info->rate < kMinSoundRate || info->rate > kMaxSoundRate) {
        cause = "unsupported sample rate (" + std::to_string(info->rate) + " Hz)";
        return std::nullopt;
    }
    Pcm pcm;
    pcm.channels = info->channels;
    pcm.rate = static_cast<int>(info->rate);
    // Every link of a chained file must have the first one's format.
    for (long link = 0; link < ov_streams(&vorbis.file); ++link) {
        const vorbis_info* other = ov_info(&vorbis.file, static_cast<int>(link));
        if (other == nullptr || other->channels != info->channels || other->rate != info->rate) {
            cause = "chained streams of different formats";
            return std::nullopt;
        }
    }
    // The length that the stream's last page claims, checked before allocating.
    const ogg_int64_t frames = ov_pcm_total(&vorbis.file, -1);
    if (frames < 0) {
        cause = "unreadable Ogg Vorbis data";
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(frames) > kMaxSoundSamples / pcm.channels) {
        cause = TooLong(frames, pcm.channels);
        return std::nullopt;
    }
    const int count = DecodersFor(decoders, frames, info->rate);
    const int stretches = StretchesFor(count, frames, info->rate);
    if (count > 1 && scan.whole && ov_streams(&vorbis.file) == 1 &&
        DecodeStretches(data, size, frames, count, stretches, pcm)) {
        if (used != nullptr) *used = count;
        ToSdlOrder(pcm);
        return pcm;
    }
    pcm.samples.clear();
    pcm.samples.reserve(static_cast<std::size_t>(frames) * pcm.channels);

    std::int16_t chunk[4096];
    for (;;) {
        int link = 0;
        const long got = ov_read(&vorbis.file, reinterpret_cast<char*>(chunk), sizeof chunk,
                                 kBigEndian ? 1 : 0, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE) {
            cause = "a hole in the Ogg Vorbis data (a page missing or damaged)";
            return std::nullopt;
        }
        if (got < 0) {
            cause = "corrupt Ogg Vorbis data";
            return std::nullopt;
        }
        const std::size_t samples = static_cast<std::size_t>(got) / sizeof chunk[0];
        if (pcm.samples.size() + samples > kMaxSoundSamples) {
            cause =
                TooLong(static_cast<std::int64_t>((pcm.samples.size() + samples) / pcm.channels),
                        pcm.channels);
            return std::nullopt;
        }
        pcm.samples.insert(pcm.samples.end(), chunk, chunk + samples);
    }
    pcm.samples.resize(pcm.Frames() * pcm.channels);  // whole frames only
    ToSdlOrder(pcm);
    return pcm;
}

bool ConvertPcm(Pcm& pcm, int rate, int channels, std::string& cause) {
    if (pcm.rate == rate && pcm.channels == channels) return true;
    // The converted sound lasts as long as the original, to the frame.
    const std::uint64_t frames = static_cast<std::uint64_t>(pcm.Frames()) * rate / pcm.rate;
    if (frames > kMaxSoundSamples / channels) {
        cause = TooLong(static_cast<std::int64_t>(frames), channels);
        return false;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.rate, AUDIO_S16SYS,
                           static_cast<Uint8>(channels), rate);
    if (stream == nullptr) {
        cause = "cannot convert " + std::to_string(pcm.channels) + " channels at " +
                std::to_string(pcm.rate) + " Hz to " + std::to_string(channels) + " at " +
                std::to_string(rate) + " Hz: " + SDL_GetError();
        return false;
    }
    auto put = [stream](const std::vector<std::int16_t>& samples) {
        const std::size_t bytes = samples.size() * sizeof(std::int16_t);
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        for (std::size_t at = 0; at < bytes; at += kPiece) {
            const int piece = static_cast<int>(std::min(kPiece, bytes - at));
            if (SDL_AudioStreamPut(stream, reinterpret_cast<const Uint8*>(samples.data()) + at,
                                   piece) != 0)
                return false;
        }
        return true;
    };
    // The stream keeps its last few hundred frames back even when flushed:
    // silence after the sound pushes them out, and is cut off again below.
    const std::vector<std::int16_t> silence(std::size_t{4096} * pcm.channels, 0);
    bool ok = put(pcm.samples) && put(silence) && SDL_AudioStreamFlush(stream) == 0;
    std::vector<std::int16_t> converted;
    if (ok) {
        const std::size_t wanted = static_cast<std::size_t>(frames) * channels;
        ok = static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) >=
             wanted * sizeof(std::int16_t);
        converted.resize(wanted);
        const int bytes = static_cast<int>(wanted * sizeof(std::int16_t));
        ok = ok && SDL_AudioStreamGet(stream, converted.data(), bytes) == bytes;
    }
    if (!ok) cause = std::string("sound conversion failed: ") + SDL_GetError();
    SDL_FreeAudioStream(stream);
    if (!ok) return false;
    pcm.samples = std::move(converted);
    pcm.rate = rate;
    pcm.channels = channels;
    return true;
}

std::optional<Pcm> ReadSoundFile(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string cause;
    if (!ReadFileBytes(path, kMaxSoundFileBytes, bytes, cause)) {
        error = LoadError(path, cause);
        return std::nullopt;
    }
    std::optional<Pcm> pcm = DecodeOgg(bytes.data(), bytes.size(), cause);
    if (!pcm) error = LoadError(path, cause);
    return pcm;
}

bool ConvertSound(const std::string& path, Pcm& pcm, int rate, int channels, std::string& error) {
    std::string cause;
    if (ConvertPcm(pcm, rate, channels, cause)) return true;
    error = LoadError(path, cause);
    return false;
}

std::optional<Pcm> ReadSound(const std::string& path, int rate, int channels, std::string& error) {
    std::optional<Pcm> pcm = ReadSoundFile(path, error);
    if (pcm && !ConvertSound(path, *pcm, rate, channels, error)) pcm.reset();
    return pcm;
}

}  // namespace pf
