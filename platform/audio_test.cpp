/*
 * Tests Ogg Vorbis decoding, conversion to other formats, refusal of broken files, and playback
 * through a scripted system whose clock the test advances by hand. The page helpers read the byte
 * layout of Ogg page headers, edit single fields and write the page's CRC again, so that each
 * broken fixture fails in just the way it is meant to. ScriptedOutput sets the output to 8 kHz
 * mono before any sound is loaded, so loaded sounds keep their samples unchanged and can be
 * compared one for one with what the mixer wrote. The output tests rely on this order: the format
 * the output takes has to be set before the first sound operation, which is when the output opens.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "platform/window.h"
#include "tests/support/headless.h"
#include "tests/support/hostile.h"
#include "tests/support/scratch.h"
#include "tests/support/sounds.h"

namespace {

using assets::Bytes;
using testing_support::Cut;
using testing_support::ToneOgg;

// Passes only the bytes and the cause, so the number of decoders and the count of decoders used
// are left to DecodeOgg's defaults.
std::optional<pf::Pcm> Decode(const Bytes& bytes, std::string& cause) {
    return pf::DecodeOgg(bytes.data(), bytes.size(), cause);
}

// Steps through the interleaved samples by the channel count, starting at `channel`. Each sample
// is widened to int before std::abs, so -32768 gives 32768 instead of overflowing an int16.
int Peak(const pf::Pcm& pcm, int channel) {
    int peak = 0;
    for (std::size_t i = channel; i < pcm.samples.size(); i += pcm.channels)
        peak = std::max(peak, std::abs(int{pcm.samples[i]}));
    return peak;
}

// --- Ogg page surgery for the hostile fixtures ---------------------------------

struct Page {
    std::size_t at;    // offset of "OggS"
    std::size_t size;  // header and body
    // 27 fixed bytes plus one lacing byte per segment; the body starts this far past `at`.
    std::size_t headerSize;
};

// Reads each page from its fixed 27-byte header: byte 26 is the segment count, and the lacing
// bytes after it add up to the body's length. For example, one segment with lacing 30 gives a page
// of 27 + 1 + 30 = 58 bytes. The walk stops once fewer than 27 bytes remain.
std::vector<Page> Pages(const Bytes& ogg) {
    std::vector<Page> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        const std::size_t segments = ogg[at + 26];
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) body += ogg[at + 27 + s];
        pages.push_back({at, 27 + segments + body, 27 + segments});
        at += 27 + segments + body;
    }
    return pages;
}

// The page's CRC written anew after an edit.
void Reseal(Bytes& ogg, const Page& p) {
    // The ogg_page points into `ogg` itself rather than a copy, so ogg_page_checksum_set writes
    // the new CRC straight into the buffer's header bytes.
    ogg_page page{ogg.data() + p.at, static_cast<long>(p.headerSize),
                  ogg.data() + p.at + p.headerSize, static_cast<long>(p.size - p.headerSize)};
    ogg_page_checksum_set(&page);
}

Bytes WithoutPage(const Bytes& ogg, const Page& p) {
    // Joins the bytes before the page with those after it. The page numbers of the later pages are
    // left unchanged, so they skip one.
    Bytes out = Cut(ogg, p.at);
    out.insert(out.end(), ogg.begin() + static_cast<long>(p.at + p.size), ogg.end());
    return out;
}

// The identification header (first page) with channel count or rate changed.
Bytes WithChannels(Bytes ogg, int channels) {
    const Page first = Pages(ogg)[0];
    // In the identification packet, byte 0 is the packet type, bytes 1-6 are "vorbis", bytes 7-10
    // are the version, and byte 11 is the channel count. This relies on the packet starting right
    // after the first page's header.
    ogg[first.at + first.headerSize + 11] = static_cast<std::uint8_t>(channels);
    Reseal(ogg, first);
    return ogg;
}

Bytes WithRate(Bytes ogg, std::uint32_t rate) {
    const Page first = Pages(ogg)[0];
    for (int b = 0; b < 4; ++b)
        ogg[first.at + first.headerSize + 12 + b] = static_cast<std::uint8_t>(rate >> (8 * b));
    Reseal(ogg, first);
    return ogg;
}

// The last page claiming `granule` frames.
Bytes WithLastGranule(Bytes ogg, std::int64_t granule) {
    const Page last = Pages(ogg).back();
    // Bytes 6-13 of a page header hold its granule position, least significant byte first.
    // ov_pcm_total reports the last page's granule as the sound's length, so this sets the length
    // DecodeOgg checks before it allocates anything.
    for (int b = 0; b < 8; ++b)
        ogg[last.at + 6 + b] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(granule) >> (8 * b));
    Reseal(ogg, last);
    return ogg;
}

// --- decoding -------------------------------------------------------------------

TEST(AudioDecode, GeneratedFilesDecodeToTheirLengthAndFormat) {
    struct Case {
        int frames, channels, rate;
    } cases[] = {{4410, 1, 44100},  {10000, 2, 44100}, {3001, 1, 22050},
                 {48000, 2, 48000}, {1, 1, 8000},      {2000, 6, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        std::string cause;
        std::optional<pf::Pcm> pcm = Decode(ToneOgg(c.frames, c.channels, c.rate), cause);
        ASSERT_TRUE(pcm) << cause;
        EXPECT_EQ(pcm->rate, c.rate);
        EXPECT_EQ(pcm->channels, c.channels);
        // The count must be exact, down to the one-frame case; the six-channel case also goes
        // through the reordering into SDL's channel order.
        EXPECT_EQ(pcm->Frames(), static_cast<std::size_t>(c.frames));
        EXPECT_EQ(pcm->samples.size(), static_cast<std::size_t>(c.frames) * c.channels);
    }
}

TEST(AudioDecode, ToneKeepsItsLoudnessPerChannel) {
    std::string cause;
    std::optional<pf::Pcm> pcm = Decode(ToneOgg(8000, 2, 44100), cause);
    ASSERT_TRUE(pcm) << cause;
    // Lossy, but a 440 Hz tone of 12000 (left) and 6000 (right) stays close to that.
    EXPECT_NEAR(Peak(*pcm, 0), 12000, 1200);
    EXPECT_NEAR(Peak(*pcm, 1), 6000, 600);
}

TEST(AudioDecode, ConversionToOtherRatesAndChannelCounts) {
    struct Case {
        int frames, channels, rate;  // of the file
        int toRate, toChannels;
    } cases[] = {{22050, 1, 22050, 44100, 2}, {48000, 2, 48000, 44100, 2},
                 {44100, 2, 44100, 22050, 1}, {11025, 1, 11025, 48000, 1},
                 {1000, 1, 1000, 96000, 2},   {96000, 2, 96000, 8000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + "@" + std::to_string(c.rate) + " to " +
                     std::to_string(c.toChannels) + "@" + std::to_string(c.toRate));
        std::string cause;
        std::optional<pf::Pcm> pcm = Decode(ToneOgg(c.frames, c.channels, c.rate), cause);
        ASSERT_TRUE(pcm) << cause;
        ASSERT_TRUE(pf::ConvertPcm(*pcm, c.toRate, c.toChannels, cause)) << cause;
        EXPECT_EQ(pcm->rate, c.toRate);
        EXPECT_EQ(pcm->channels, c.toChannels);
        // One second stays one second, to the frame, and keeps its tone.
        EXPECT_EQ(pcm->Frames(), static_cast<std::size_t>(c.frames) * c.toRate / c.rate);
        EXPECT_GT(Peak(*pcm, 0), 8000);
    }
}

TEST(AudioDecode, MonoToStereoFillsBothSidesAndSurroundCentreReachesBoth) {
    std::string cause;
    std::optional<pf::Pcm> mono = Decode(ToneOgg(4000, 1, 44100), cause);
    ASSERT_TRUE(mono) << cause;
    ASSERT_TRUE(pf::ConvertPcm(*mono, 44100, 2, cause)) << cause;
    // Mono to stereo gives both sides the same signal, within 2 steps of rounding.
    EXPECT_NEAR(Peak(*mono, 0), Peak(*mono, 1), 2);

    // 5.1 in Vorbis order (front left, centre, front right, rear left, rear
    // right, bass) with a tone on the centre only: both sides get it alike.
    std::vector<std::int16_t> samples(4000 * 6, 0);
    const std::vector<std::int16_t> tone = testing_support::Tone(4000, 1, 48000);
    // Channel 1 is the centre in Vorbis order. Decoding moves it to SDL's third channel, and SDL's
    // downmix to stereo then spreads it over both sides; the check allows 5% of the left peak.
    for (int i = 0; i < 4000; ++i) samples[i * 6 + 1] = tone[i];
    std::optional<pf::Pcm> surround = Decode(assets::EncodeOgg(samples, 6, 48000), cause);
    ASSERT_TRUE(surround) << cause;
    ASSERT_TRUE(pf::ConvertPcm(*surround, 48000, 2, cause)) << cause;
    EXPECT_GT(Peak(*surround, 0), 2000);
    EXPECT_NEAR(Peak(*surround, 0), Peak(*surround, 1), Peak(*surround, 0) / 20);
}

// --- hostile files --------------------------------------------------------------

TEST(AudioHostile, BrokenFilesGiveNoSoundAndNameFileAndCause) {
    testing_support::TempDir dir;
    const Bytes ogg = assets::EncodeOgg(testing_support::Noise(44100, 2), 2, 44100);
    const std::vector<Page> pages = Pages(ogg);
    // Without channel coupling, whose setup depends on the channel count.
    const Bytes mono = ToneOgg(1000, 1, 44100);
    ASSERT_GE(pages.size(), 5u);
    // One past the middle, so the page lies well after the header pages.
    const Page middle = pages[pages.size() / 2 + 1];
    Bytes damaged = ogg;
    // The byte is flipped without resealing. The stale CRC makes the Ogg layer drop the page, so
    // the decoder meets a hole.
    damaged[middle.at + middle.headerSize + middle.size / 3] ^= 0x5A;
    Bytes notVorbis = ogg;
    // Byte 1 is the first letter of "vorbis". Resealing keeps the page valid as Ogg, so the "OggS"
    // check and the page scan both pass, and only vorbisfile's open refuses it.
    notVorbis[pages[0].at + pages[0].headerSize + 1] = 'X';  // "vorbis" in the first packet
    Reseal(notVorbis, pages[0]);

    struct Case {
        std::string name;
        Bytes bytes;  // written to the file unless `path` is set
        std::string fragment;
        std::string path = {};
    } cases[] = {
        {"missing", {}, "no such file", dir.Path("nowhere/gone.ogg")},
        {"directory", {}, "is a directory", dir.root},
        {"empty", {}, "empty file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not an Ogg Vorbis sound"},
        {"a picture", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
         "not an Ogg Vorbis sound"},
        {"Ogg but not Vorbis", notVorbis, "not an Ogg Vorbis sound"},
        {"capture pattern only", Bytes{'O', 'g', 'g', 'S'}, "truncated Ogg Vorbis data"},
        {"cut in the first page", Cut(ogg, 40), "truncated Ogg Vorbis data"},
        {"cut in the headers", Cut(ogg, pages[1].at + pages[1].size / 2),
         "truncated Ogg Vorbis data"},
        {"cut in the middle", Cut(ogg, middle.at + middle.size / 2), "truncated Ogg Vorbis data"},
        {"cut before the last page", Cut(ogg, pages.back().at), "truncated Ogg Vorbis data"},
        {"cut in the last page", Cut(ogg, ogg.size() - 3), "truncated Ogg Vorbis data"},
        {"a page missing", WithoutPage(ogg, middle), "a hole in the Ogg Vorbis data"},
        {"a page damaged", damaged, "a hole in the Ogg Vorbis data"},
        {"200 channels", WithChannels(mono, 200), "unsupported channel count (200, limit 8)"},
        {"rate of 1 Hz", WithRate(mono, 1), "unsupported sample rate (1 Hz)"},
        {"rate of 2^31 Hz", WithRate(mono, 0x7fffffffu), "unsupported sample rate (2147483647 Hz)"},
        {"absurd length", WithLastGranule(ogg, std::int64_t{1} << 40),
         "sound too long (1099511627776 frames of 2 channels, limit 67108864 samples)"},
    };
    // The text ReadSound leaves in `error` is returned for each case, to be checked against that
    // case's fragment.
    testing_support::ExpectEachRefused(dir, cases, ".ogg", [](const std::string& path) {
        std::string error;
        EXPECT_FALSE(pf::ReadSound(path, 44100, 2, error));
        return error;
    });
}

TEST(AudioHostile, FileOverTheSizeLimitIsRefusedUnread) {
    testing_support::TempDir dir;
    const std::string path = dir.Path("huge.ogg");
    assets::WriteFile(path, ToneOgg(100, 1, 44100));
    // 100 MiB is 104857600 bytes, above the 64 MiB limit, and the error is expected to quote that
    // size.
    ASSERT_EQ(::truncate(path.c_str(), 100LL * 1024 * 1024), 0);  // sparse: no disk used
    std::string error;
    EXPECT_FALSE(pf::ReadSound(path, 44100, 2, error));
    EXPECT_NE(error.find("file too large (104857600 bytes"), std::string::npos) << error;
}

TEST(AudioHostile, ConvertedLengthOverTheLimitIsRefusedBeforeConverting) {
    pf::Pcm pcm;
    pcm.rate = 1000;
    pcm.channels = 1;
    // 200000 frames * 768000 / 1000 = 153600000 frames, above the 67108864 / 2 = 33554432 frames
    // allowed in stereo.
    pcm.samples.assign(200000, 0);  // 200 s at 1 kHz: over the limit at 768 kHz stereo
    std::string cause;
    EXPECT_FALSE(pf::ConvertPcm(pcm, 768000, 2, cause));
    EXPECT_NE(cause.find("sound too long"), std::string::npos) << cause;
    // The samples are untouched because the length check comes before any audio stream is made.
    EXPECT_EQ(pcm.samples.size(), 200000u);
}

// --- the output, on the scripted system's clock -------------------------------

// A platform whose output takes 8 kHz mono in buffers of 100 frames (12.5 ms),
// and a sound in that format, so that samples pass through unconverted.
struct ScriptedOutput {
    // 8000 Hz, 1 channel, 100 frames per buffer; set in the constructor so that it comes before
    // any sound operation opens the output.
    ScriptedOutput() { headless.system.audioTakes = {8000, 1, 100}; }

    pf::SoundRef Load(const Bytes& ogg) {
        const std::string path = dir.Path("sound" + std::to_string(files++) + ".ogg");
        assets::WriteFile(path, ogg);
        pf::SoundRef sound = pf::LoadSound(path, 0);
        EXPECT_TRUE(sound) << pf::LastError();
        return sound;
    }
    // Advances the clock one millisecond at a time until `buffers` in all are mixed.
    void MixUntil(std::uint64_t buffers) {
        while (headless.system.buffersMixed < buffers) headless.system.Advance(1);
    }
    // `from` and `count` are in samples, which here are also frames, since the output is mono.
    std::vector<std::int16_t> Mixed(std::size_t from, std::size_t count) const {
        const auto& mixed = headless.system.mixed;
        return std::vector<std::int16_t>(mixed.begin() + static_cast<long>(from),
                                         mixed.begin() + static_cast<long>(from + count));
    }

    testing_support::TempDir dir;
    testing_support::Headless headless;
    int files = 0;
};

TEST(AudioOutput, OpensAtTheFirstSoundOperationInTheDevicesFormat) {
    // The output has to open at whichever comes first, loading a sound or allocating a channel.
    for (bool loadFirst : {true, false}) {
        SCOPED_TRACE(loadFirst ? "load first" : "channel first");
        testing_support::TempDir dir;
        const std::string path = dir.Path("tone.ogg");
        assets::WriteFile(path, ToneOgg(4410, 2, 44100));
        testing_support::Headless headless(64, 48);
        headless.system.audioTakes = {48000, 1, 512};
        ASSERT_TRUE(headless.platform->audio);  // made available by the facilities ...
        EXPECT_FALSE(headless.platform->audio->Started());
        EXPECT_FALSE(headless.system.audioOpen);  // ... but not opened
        pf::ChannelRef channel;
        if (!loadFirst) channel = pf::AllocChannel();
        pf::SoundRef sound = pf::LoadSound(path);
        if (loadFirst) channel = pf::AllocChannel();
        ASSERT_TRUE(sound) << pf::LastError();
        ASSERT_TRUE(channel);
        EXPECT_TRUE(headless.system.audioOpen);
        EXPECT_EQ(sound->pcm.rate, 48000);
        EXPECT_EQ(sound->pcm.channels, 1);
        // 4410 frames at 44100 Hz give 4410 * 48000 / 44100 = 4800 frames at 48000 Hz, with stereo
        // folded to mono.
        EXPECT_EQ(sound->pcm.Frames(), 4800u);
        EXPECT_FALSE(pf::ChannelPlaying(channel));
    }
}

TEST(AudioOutput, ChannelPlaysFromThePlayCallToItsLastSampleThenIdle) {
    ScriptedOutput out;
    pf::SoundRef sound = out.Load(ToneOgg(250, 1, 8000));
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->pcm.Frames(), 250u);
    pf::ChannelRef channel = pf::AllocChannel();
    const std::uint64_t before = out.headless.system.buffersMixed;
    pf::PlaySound(sound, channel);
    // PlaySound mixes nothing itself; only advancing the clock does.
    EXPECT_EQ(out.headless.system.buffersMixed, before);
    EXPECT_TRUE(pf::ChannelPlaying(channel));  // before the mixer has run
    const std::size_t start = out.headless.system.mixed.size();
    // Samples 0-99, 100-199, 200-249: the third buffer mixes the last one.
    for (std::uint64_t b = 1; b <= 2; ++b) {
        out.MixUntil(before + b);
        EXPECT_TRUE(pf::ChannelPlaying(channel)) << "after buffer " << b;
    }
    out.MixUntil(before + 3);
    EXPECT_FALSE(pf::ChannelPlaying(channel));
    EXPECT_EQ(out.Mixed(start, 250), sound->pcm.samples);
    // The last 50 frames of the third buffer are silence, because the sound ended at frame 250.
    EXPECT_EQ(out.Mixed(start + 250, 50), std::vector<std::int16_t>(50, 0));
    out.MixUntil(before + 6);
    EXPECT_FALSE(pf::ChannelPlaying(channel));
    // Buffers four to six hold nothing from the idle channel.
    EXPECT_EQ(out.Mixed(start + 300, 300), std::vector<std::int16_t>(300, 0));
}

TEST(AudioOutput, PlayingAgainRestartsAndAnotherSoundReplacesTheFirst) {
    ScriptedOutput out;
    pf::SoundRef first = out.Load(ToneOgg(400, 1, 8000, 300.0));
    pf::SoundRef second = out.Load(ToneOgg(150, 1, 8000, 900.0));
    ASSERT_TRUE(first && second);
    pf::ChannelRef channel = pf::AllocChannel();
    pf::PlaySound(first, channel);
    const std::size_t start = out.headless.system.mixed.size();
    out.MixUntil(out.headless.system.buffersMixed + 2);
    // This comes after 200 of the 400 frames have played. Playing again starts over, so the whole
    // sound appears from `start + 200`.
    pf::PlaySound(first, channel);
    out.MixUntil(out.headless.system.buffersMixed + 4);
    EXPECT_EQ(out.Mixed(start + 200, 400), first->pcm.samples);

    pf::PlaySound(first, channel);
    out.MixUntil(out.headless.system.buffersMixed + 1);
    // The new sound replaces the first one mid-play and the channel stays busy; the 150 frames
    // then end within two buffers.
    pf::PlaySound(second, channel);
    EXPECT_TRUE(pf::ChannelPlaying(channel));
    const std::size_t replaced = out.headless.system.mixed.size();
    out.MixUntil(out.headless.system.buffersMixed + 2);
    EXPECT_FALSE(pf::ChannelPlaying(channel));
    EXPECT_EQ(out.Mixed(replaced, 150), second->pcm.samples);
    EXPECT_EQ(out.Mixed(replaced + 150, 50), std::vector<std::int16_t>(50, 0));
}

TEST(AudioOutput, SoundLetGoWhilePlayingPlaysOnAndADroppedChannelFallsSilent) {
    ScriptedOutput out;
    pf::SoundRef sound = out.Load(ToneOgg(300, 1, 8000));
    ASSERT_TRUE(sound);
    const std::vector<std::int16_t> samples = sound->pcm.samples;
    pf::ChannelRef kept = pf::AllocChannel();
    pf::ChannelRef dropped = pf::AllocChannel();
    pf::PlaySound(sound, kept);
    pf::PlaySound(sound, dropped);
    sound.reset();    // the channels keep what they play
    dropped.reset();  // out of the mix at once
    const std::size_t start = out.headless.system.mixed.size();
    out.MixUntil(out.headless.system.buffersMixed + 3);
    // The mix equals a single copy of the sound and not a sum of two, so the dropped channel added
    // nothing even though it was started.
    EXPECT_EQ(out.Mixed(start, 300), samples);
    EXPECT_FALSE(pf::ChannelPlaying(kept));
}

TEST(AudioOutput, WithoutAnOutputSoundsLoadAndNothingEverPlays) {
    testing_support::TempDir dir;
    testing_support::Headless headless(64, 48);
    headless.system.failAudio = true;
    pf::ChannelRef channel = testing_support::ExpectSilentOutput(dir.root);
    // A second passes on the clock, and still nothing reaches the mix.
    headless.system.Advance(1000);
    EXPECT_FALSE(pf::ChannelPlaying(channel));
    EXPECT_TRUE(headless.system.mixed.empty());
}

TEST(AudioOutput, EndingTheProgramStopsTheOutputBeforeTheGamesSoundsGo) {
    testing_support::TempDir dir;
    const std::string path = dir.Path("long.ogg");
    assets::WriteFile(path, ToneOgg(8000, 1, 8000));  // one second
    pf::ScriptedSystem system;
    system.audioTakes = {8000, 1, 100};
    // Stands for the game's program-wide variables, which outlive the start-up.
    struct {
        pf::SoundRef sound;
        pf::ChannelRef channel;
    } globals;
    std::size_t mixedWhilePlaying = 0;
    const int status = pf::RunProgram("game", system, [&]() -> int {
        pf::InitFacilities();
        EXPECT_TRUE(pf::OpenWindow(64, 48));
        globals.sound = pf::LoadSound(path);
        globals.channel = pf::AllocChannel();
        pf::SoundRef local = pf::LoadSound(path);
        pf::ChannelRef localChannel = pf::AllocChannel();
        pf::PlaySound(globals.sound, globals.channel);
        pf::PlaySound(local, localChannel);
        // 100 ms at 100 frames per buffer, each 12.5 ms long, so some buffers mix before the end.
        system.Advance(100);
        mixedWhilePlaying = system.mixed.size();
        EXPECT_TRUE(pf::ChannelPlaying(globals.channel));
        pf::EndProgram();
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(system.windowOpen);
    EXPECT_FALSE(system.audioOpen);
    // The output is closed once even though the globals still hold a sound and a channel.
    EXPECT_EQ(system.audioCloses, 1);
    EXPECT_GT(mixedWhilePlaying, 0u);
    ASSERT_TRUE(globals.sound && globals.channel);
    EXPECT_FALSE(pf::ChannelPlaying(globals.channel));
    system.Advance(1000);  // nothing mixes any more
    // After the end, the mix does not grow by a single sample.
    EXPECT_EQ(system.mixed.size(), mixedWhilePlaying);
    pf::PlaySound(globals.sound, globals.channel);  // does nothing after the end
    EXPECT_FALSE(pf::ChannelPlaying(globals.channel));
    globals.sound.reset();  // freed after the output: the sanitizer build would see a late read
    globals.channel.reset();
}

}  // namespace
