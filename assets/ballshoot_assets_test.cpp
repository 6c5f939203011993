// The pictures and sounds of ballshoot as the build writes them beside the
// program, read back the way the game reads them and checked for what the
// game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/generator.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "tests/support/scratch.h"

namespace {

using testing_support::TempDir;

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Luma 0..255 of an ARGB pixel.
double Luma(std::uint32_t p) {
    return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
}

double Seconds(const pf::Pcm& pcm) {
    return static_cast<double>(pcm.Frames()) / pcm.rate;
}

class BallshootAssets : public testing::Test {
  protected:
    static std::string Path(const std::string& name) {
        return std::string(BALLSHOOT_ASSET_DIR) + "/" + name;
    }
    static pf::Surface Picture(const std::string& name) {
        std::string error;
        const auto picture = pf::ReadPicture(Path(name), error);
        if (!picture) {
            ADD_FAILURE() << error;
            return {};
        }
        return picture->surface;
    }
    // The sound as the game decodes it, before any conversion for the output.
    static pf::Pcm Sound(const std::string& name) {
        const std::vector<char> bytes = FileBytes(Path(name));
        std::string cause;
        auto pcm =
            pf::DecodeOgg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), cause);
        if (!pcm) {
            ADD_FAILURE() << name << ": " << cause;
            return {};
        }
        return *pcm;
    }
};

TEST_F(BallshootAssets, PicturesHaveTheSizesAndAlphaTheGameExpects) {
    struct Case {
        const char* file;
        int width, height;
        bool alpha;
    };
    const Case cases[] = {
        {"t.jpg", 640, 480, false}, {"bg.jpg", 640, 480, false}, {"as.png", 48, 48, true},
        {"pl.png", 384, 128, true}, {"sh.png", 3, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto picture = pf::ReadPicture(Path(c.file), error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->surface.width, c.width);
        EXPECT_EQ(picture->surface.height, c.height);
        EXPECT_EQ(picture->hasAlpha, c.alpha);
    }
}

// Every cell stands on the floor (its lowest solid row is the cell's last),
// keeps clear of its neighbours, and is centred on the column the shot rises
// from; the left walk is the right walk mirrored; the cells of a walk differ.
TEST_F(BallshootAssets, PlayerCellsStandOnTheFloorAndWalkBothWays) {
    const pf::ImageRef player = pf::LoadAnimImage(Path("pl.png"), 48, 64, 0, 16);
    ASSERT_TRUE(player);
    ASSERT_EQ(player->FrameCount(), 16);
    for (int cell = 0; cell < 16; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const pf::Surface& f = player->frames[cell];
        int lowest = -1, left = 48, right = -1;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 48; ++x) {
                if (pf::AlphaOf(f.At(x, y)) < 128) continue;
                lowest = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        EXPECT_EQ(lowest, 63);
        EXPECT_GE(left, 2);
        EXPECT_LE(right, 45);
        EXPECT_NEAR((left + right + 1) / 2.0, 24.0, 4.0);
        for (int x = 0; x < 48; ++x) EXPECT_EQ(pf::AlphaOf(f.At(x, 0)), 0u) << "top row, x " << x;
    }
    for (int cell = 0; cell < 8; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const pf::Surface &right = player->frames[cell], &left = player->frames[cell + 8];
        int mismatched = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 48; ++x)
                if ((pf::AlphaOf(right.At(x, y)) >= 128) !=
                    (pf::AlphaOf(left.At(47 - x, y)) >= 128))
                    ++mismatched;
        EXPECT_LE(mismatched, 4);
        EXPECT_NE(right.pixels, player->frames[(cell + 1) % 8].pixels);
    }
}

// The ball fills its 48 × 48 box as a disc centred on the handle (24, 24):
// opaque inside, clear outside, soft at the rim, and patterned so its spin shows.
TEST_F(BallshootAssets, BallIsAnAntiAliasedCentredDisc) {
    const pf::Surface ball = Picture("as.png");
    ASSERT_EQ(ball.width, 48);
    int rim = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const unsigned alpha = pf::AlphaOf(ball.At(x, y));
            const double d = std::hypot(x + 0.5 - 24, y + 0.5 - 24);
            if (d < 22.5) {
                EXPECT_EQ(alpha, 255u) << x << ", " << y;
            } else if (d > 24.5) {
                EXPECT_EQ(alpha, 0u) << x << ", " << y;
            }
            if (alpha > 0 && alpha < 255) ++rim;
            EXPECT_EQ(alpha, pf::AlphaOf(ball.At(47 - x, y))) << x << ", " << y;
            EXPECT_EQ(alpha, pf::AlphaOf(ball.At(x, 47 - y))) << x << ", " << y;
        }
    }
    EXPECT_GT(rim, 60);  // a soft edge all round
    // Its bottom row is drawn, so a ball whose box stands on the floor does too.
    EXPECT_GT(pf::AlphaOf(ball.At(23, 47)), 0u);
    // Turned a quarter, the pattern no longer matches: the spin shows.
    int changed = 0;
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 40; ++x)
            if (std::fabs(Luma(ball.At(x, y)) - Luma(ball.At(47 - y, x))) > 40) ++changed;
    EXPECT_GT(changed, 100);
}

// The bright core is in the left two columns: the left one is the column the
// game tests for hits. The third column is a fainter fringe.
TEST_F(BallshootAssets, ShotCoreIsAtItsLeftEdge) {
    const pf::Surface shot = Picture("sh.png");
    ASSERT_EQ(shot.width, 3);
    for (int y = 2; y < shot.height / 2; ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        EXPECT_EQ(pf::AlphaOf(shot.At(0, y)), 255u);
        EXPECT_GT(Luma(shot.At(0, y)), 220);
        EXPECT_LT(pf::AlphaOf(shot.At(2, y)), pf::AlphaOf(shot.At(0, y)));
    }
}

// The score line is white text at (2, 2), so the top-left stays dark; the
// floor line y 400 is the lit edge of the floor.
TEST_F(BallshootAssets, BackgroundKeepsTheScoreReadableAndShowsTheFloor) {
    const pf::Surface bg = Picture("bg.jpg");
    ASSERT_EQ(bg.height, 480);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 220; ++x) ASSERT_LT(Luma(bg.At(x, y)), 60) << x << ", " << y;
    auto rowLuma = [&](int y) {
        double sum = 0;
        for (int x = 0; x < bg.width; ++x) sum += Luma(bg.At(x, y));
        return sum / bg.width;
    };
    EXPECT_GT(rowLuma(400) - rowLuma(397), 60);
}

TEST_F(BallshootAssets, SoundsDecodeWithTheirLengthsAndNoClipping) {
    struct Case {
        const char* file;
        int channels;
        double shortest, longest;  // seconds
    };
    const Case cases[] = {
        {"sh.ogg", 1, 0.15, 0.3},
        {"ex.ogg", 1, 0.4, 0.8},
        {"bgm.ogg", 2, 60, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const pf::Pcm d = Sound(c.file);
        ASSERT_FALSE(d.samples.empty());
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_GE(Seconds(d), c.shortest);
        EXPECT_LE(Seconds(d), c.longest);
        int peak = 0;
        for (const std::int16_t s : d.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LT(peak, 32000);  // headroom: nothing clips
        EXPECT_GT(peak, 12000);  // and clearly audible
    }
}

// The music plays all through: no stretch of two seconds is near silence
// before it ends, and its two channels are not the same.
TEST_F(BallshootAssets, MusicNeverFallsSilentAndIsStereo) {
    const pf::Pcm d = Sound("bgm.ogg");
    ASSERT_EQ(d.channels, 2);
    const std::size_t window = 2 * 44100;
    const std::size_t frames = d.samples.size() / 2;
    bool differ = false;
    for (std::size_t start = 0; start + window <= frames - 3 * 44100; start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            const double l = d.samples[2 * i], r = d.samples[2 * i + 1];
            sum += l * l + r * r;
            differ = differ || std::fabs(l - r) > 200;
        }
        const double rmsDb = 10 * std::log10(sum / (2.0 * window) / (32768.0 * 32768.0) + 1e-12);
        EXPECT_GT(rmsDb, -42) << "quiet at " << start / 44100 << " s";
    }
    EXPECT_TRUE(differ);
}

// No clock, no unseeded randomness, no uninitialised memory: a run here
// writes the same bytes as the build's run (unless a file was replaced there by hand).
TEST_F(BallshootAssets, GeneratorWritesTheSameBytesEveryTime) {
    TempDir again;
    assets::Generators().at("ballshoot")(again.root);
    for (const char* file :
         {"t.jpg", "bg.jpg", "sh.png", "as.png", "pl.png", "ex.ogg", "sh.ogg", "bgm.ogg"}) {
        SCOPED_TRACE(file);
        const std::vector<char> built = FileBytes(Path(file));
        EXPECT_FALSE(built.empty());
        EXPECT_TRUE(built == FileBytes(again.Path(file)));
    }
}

}  // namespace
