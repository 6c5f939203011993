// Writes the seed corpora for the decoder fuzz targets: small valid PNGs of
// every colour type, depth and interlace, JPEGs grey and colour, baseline,
// progressive and arithmetic-coded, and short Ogg Vorbis sounds of several
// channel counts and rates.
//   make_fuzz_seeds OUT  →  OUT/png/*.png, OUT/jpeg/*.jpg, OUT/ogg/*.ogg
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "assets/picture_writer.h"
#include "assets/sound_writer.h"

namespace {

using Type = assets::PngOptions::Type;

// Builds a w x h picture whose channels follow the pixel position, so the encoders get varied
// data. Pixel (3, 2) gets 120, 100 and 54 in the last three Argb arguments, and the first argument
// is 255 unless alpha is asked for.
pf::Surface Sample(int w, int h, bool alpha) {
    pf::Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.At(x, y) = pf::Argb(alpha ? (x * 37 + y * 11) % 256 : 255, (x * 40) % 256,
                                  (y * 50) % 256, (x * y * 9) % 256);
    return s;
}

// A short chirp in every channel, channel c a little quieter than c − 1.
std::vector<std::int16_t> Chirp(int frames, int channels, int rate) {
    // Samples are interleaved: frame i, channel c sits at i * channels + c.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The frequency rises from 300 Hz by 2000 Hz per second. With a peak of 9000, even channel
        // 0 stays well inside the int16 range.
        const double v = 9000.0 * std::sin(2.0 * M_PI * (300.0 + 2000.0 * t) * t);
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i) * channels + c] =
                static_cast<std::int16_t>(v / (c + 1));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    // A usage error returns 2, kept apart from the 1 returned for a failure while encoding or
    // writing.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    try {
        struct Png {
            const char* name;
            Type type;
            int bits;
            bool paletteAlpha;
        } pngs[] = {
            {"grey1", Type::Grey, 1, false},
            {"grey2", Type::Grey, 2, false},
            {"grey4", Type::Grey, 4, false},
            {"grey8", Type::Grey, 8, false},
            {"grey16", Type::Grey, 16, false},
            {"greyalpha8", Type::GreyAlpha, 8, false},
            {"greyalpha16", Type::GreyAlpha, 16, false},
            {"palette", Type::Palette, 8, false},
            {"palette-trns", Type::Palette, 8, true},
            {"rgb8", Type::Rgb, 8, false},
            {"rgb16", Type::Rgb, 16, false},
            {"rgba8", Type::Rgba, 8, false},
            {"rgba16", Type::Rgba, 16, false},
        };
        for (const Png& p : pngs) {
            // A palette holds at most 256 colours: keep those pictures tiny.
            const bool palette = p.type == Type::Palette;
            // Palette pictures are 6 x 4, only 24 pixels, so their colours fit; the others are 11
            // x 9. Alpha varies only where the type or the palette carries it.
            const pf::Surface picture =
                Sample(palette ? 6 : 11, palette ? 4 : 9,
                       p.paletteAlpha || p.type == Type::GreyAlpha || p.type == Type::Rgba);
            // Each entry gives two files, plain and Adam7-interlaced, so the 13 entries write 26
            // PNGs.
            for (bool interlaced : {false, true}) {
                assets::WriteFile(out + "/png/" + p.name + (interlaced ? "-adam7" : "") + ".png",
                                  assets::EncodePng(picture, {.type = p.type,
                                                              .bitDepth = p.bits,
                                                              .interlaced = interlaced,
                                                              .paletteAlpha = p.paletteAlpha}));
            }
        }
        // 19 x 13 is no multiple of 8, so every JPEG variant has partly filled blocks at its right
        // and bottom edges.
        const pf::Surface picture = Sample(19, 13, false);
        assets::WriteFile(out + "/jpeg/baseline.jpg", assets::EncodeJpeg(picture, 80));
        assets::WriteFile(out + "/jpeg/baseline-grey.jpg",
                          assets::EncodeJpeg(picture, 80, false, true));
        assets::WriteFile(out + "/jpeg/progressive.jpg", assets::EncodeJpeg(picture, 80, true));
        assets::WriteFile(out + "/jpeg/progressive-grey.jpg",
                          assets::EncodeJpeg(picture, 80, true, true));
        assets::WriteFile(out + "/jpeg/arithmetic.jpg",
                          assets::EncodeJpeg(picture, 75, false, false, true));
        assets::WriteFile(out + "/jpeg/arithmetic-progressive.jpg",
                          assets::EncodeJpeg(picture, 75, true, false, true));
        struct Ogg {
            const char* name;
            int channels, rate, frames;
        } oggs[] = {
            {"mono-8k", 1, 8000, 400},        {"mono-44k", 1, 44100, 2000},
            {"stereo-22k", 2, 22050, 1500},   {"stereo-48k", 2, 48000, 2400},
            {"surround-5.1", 6, 48000, 1200}, {"surround-7.1", 8, 44100, 1000},
        };
        for (const Ogg& o : oggs) {
            // Frames count per channel: stereo-22k's 1500 frames are 3000 samples, about 68 ms of
            // sound.
            assets::WriteFile(
                out + "/ogg/" + o.name + ".ogg",
                assets::EncodeOgg(Chirp(o.frames, o.channels, o.rate), o.channels, o.rate, 0.1f));
        }
    } catch (const std::exception& e) {
        // Reports the first failure and stops; files already written are left in place.
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
