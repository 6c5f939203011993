// ballshoot_check: reads screenshots of the running ballshoot (PNG, the
// 640 × 480 client area or, for the score line, its top-left part) and
// compares them with the pictures that the program loads from DIR.
//
//   ballshoot_check title SHOT.png DIR    passes when the shot shows t.jpg
//   ballshoot_check score SHOT.png        prints the text of the score line at (2, 2)
//                                         ('?' for a cell that is no glyph of the font)
//   ballshoot_check player SHOT.png DIR   prints "X CELL" of the player on the floor
//                                         line, or "none"
//   ballshoot_check shots SHOT.png DIR    prints "X Y" (top-left corner) of every shot
//                                         seen whole over the background, top first
//
// Exit status: 0 when the check passes, 1 when it fails (reason on stderr), 2 on bad usage.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/check_support.h"
#include "platform/font.h"

namespace {

using e2e::Fail;
using e2e::Load;
using e2e::Picture;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kPlayerY = 336, kCellW = 48, kCellH = 64, kCells = 16;
constexpr int kPlayerStep = 16, kPlayerMaxX = 592;
// Per channel. Both sides decode the same files; the rest is the rounding of
// alpha blending, done here in another way than the platform does it.
constexpr int kTolerance = 16;

pf::Surface LoadShot(const std::string& path) {
    return e2e::LoadShot(path, kWidth, kHeight);
}

// What alpha blending of `src` over the opaque `dst` gives.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = pf::AlphaOf(src);
    std::uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// The background as the game draws it: bg.jpg at (0, 0), black beyond it.
struct Background {
    Picture picture;
    std::uint32_t At(int x, int y) const {
        const pf::Surface& p = picture.pixels;
        return x < p.width && y < p.height && picture.Solid(x, y) ? p.At(x, y)
                                                                  : pf::Argb(255, 0, 0, 0);
    }
};

// ---- the title --------------------------------------------------------------

int TitleCommand(const std::string& shotPath, const std::string& dir) {
    const pf::Surface shot = LoadShot(shotPath);
    const Background title{Load(dir + "/t.jpg")};
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (e2e::Near(shot.At(x, y), title.At(x, y), kTolerance)) continue;
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    if (differing > 0) {
        Fail(shotPath + ": " + std::to_string(differing) +
             " pixels differ from t.jpg, the first at (" + std::to_string(firstX) + ", " +
             std::to_string(firstY) + ")");
    }
    return 0;
}

// ---- the score line ---------------------------------------------------------

// The font draws in white at full alpha, so its pixels are exactly white; a
// cell reads as the glyph whose pixels are exactly the white ones.
int ScoreCommand(const std::string& shotPath) {
    const Picture shot = Load(shotPath);
    const pf::Surface& s = shot.pixels;
    constexpr int kX = 2, kY = 2;
    if (s.height < kY + pf::kGlyphHeight) Fail(shotPath + ": too low for the score line");
    std::string text;
    for (int left = kX; left + pf::kGlyphWidth <= s.width; left += pf::kGlyphWidth) {
        std::uint8_t rows[pf::kGlyphHeight] = {};
        for (int r = 0; r < pf::kGlyphHeight; ++r) {
            for (int c = 0; c < pf::kGlyphWidth; ++c) {
                if (pf::RgbOf(s.At(left + c, kY + r)) == 0xFFFFFF) rows[r] |= 0x80 >> c;
            }
        }
        char read = '?';
        for (int ch = 32; ch < 128; ++ch) {
            const std::uint8_t* glyph = pf::GlyphRows(static_cast<unsigned char>(ch));
            if (std::equal(rows, rows + pf::kGlyphHeight, glyph)) {
                read = static_cast<char>(ch);
                break;
            }
        }
        text += read;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    std::printf("%s\n", text.c_str());
    return 0;
}

// ---- sprites over the background --------------------------------------------

// The pixels of one cell of a picture that drawing shows (faint ones cannot be told).
struct Sprite {
    struct Pixel {
        int dx, dy;
        std::uint32_t argb;
    };
    std::vector<Pixel> pixels;
};

Sprite Cell(const Picture& picture, int cx, int cy, int w, int h) {
    Sprite sprite;
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
            const std::uint32_t argb = picture.pixels.At(cx + dx, cy + dy);
            if (pf::AlphaOf(argb) >= 32) sprite.pixels.push_back({dx, dy, argb});
        }
    }
    return sprite;
}

// How well the sprite drawn at (x, y) over the background explains the shot:
// the share of its pixels that match (0 once more than `allowedMisses` do
// not), and how many of them differ from the bare background (a sprite that
// looks like what is behind it proves nothing).
struct Fit {
    double share = 0.0;
    int visible = 0;
};

Fit FitAt(const pf::Surface& shot, const Background& bg, const Sprite& sprite, int x, int y,
          int allowedMisses) {
    if (sprite.pixels.empty()) return {};
    int misses = 0, visible = 0;
    for (const Sprite::Pixel& p : sprite.pixels) {
        const std::uint32_t behind = bg.At(x + p.dx, y + p.dy);
        const std::uint32_t expected = Over(p.argb, behind);
        if (!e2e::Near(shot.At(x + p.dx, y + p.dy), expected, kTolerance) &&
            ++misses > allowedMisses) {
            return {};
        }
        if (!e2e::Near(expected, behind, 2 * kTolerance)) ++visible;
    }
    const double drawn = static_cast<double>(sprite.pixels.size());
    return {(drawn - misses) / drawn, visible};
}

int PlayerCommand(const std::string& shotPath, const std::string& dir) {
    const pf::Surface shot = LoadShot(shotPath);
    const Background bg{Load(dir + "/bg.jpg")};
    const Picture player = Load(dir + "/pl.png");
    const int across = player.pixels.width / kCellW;
    if (across == 0 || across * (player.pixels.height / kCellH) < kCells)
        Fail("pl.png holds fewer than 16 cells");
    std::vector<Sprite> cells;
    for (int cell = 0; cell < kCells; ++cell)
        cells.push_back(
            Cell(player, (cell % across) * kCellW, (cell / across) * kCellH, kCellW, kCellH));
    // A ball or a shot may cover a part of the player.
    constexpr double kEnough = 0.9;
    int bestX = -1, bestCell = -1;
    double best = kEnough;
    for (int x = 0; x <= kPlayerMaxX; x += kPlayerStep) {
        for (int cell = 0; cell < kCells; ++cell) {
            const Sprite& sprite = cells[cell];
            const int allowed = static_cast<int>(sprite.pixels.size() * (1.0 - kEnough));
            const Fit fit = FitAt(shot, bg, sprite, x, kPlayerY, allowed);
            if (fit.share >= best && fit.visible > 0) {
                best = fit.share;
                bestX = x;
                bestCell = cell;
            }
        }
    }
    if (bestX < 0)
        std::printf("none\n");
    else
        std::printf("%d %d\n", bestX, bestCell);
    return 0;
}

int ShotsCommand(const std::string& shotPath, const std::string& dir) {
    const pf::Surface shot = LoadShot(shotPath);
    const Background bg{Load(dir + "/bg.jpg")};
    const Picture bolt = Load(dir + "/sh.png");
    const Sprite sprite = Cell(bolt, 0, 0, bolt.pixels.width, bolt.pixels.height);
    // Where it is seen, the shot is seen whole: every pixel drawn matches, and
    // at least half of them stand out from the background.
    const int minVisible = static_cast<int>(sprite.pixels.size() / 2);
    for (int y = 0; y + bolt.pixels.height <= kHeight; ++y) {
        for (int x = 0; x + bolt.pixels.width <= kWidth; ++x) {
            const Fit fit = FitAt(shot, bg, sprite, x, y, 0);
            if (fit.share == 1.0 && fit.visible >= minVisible) std::printf("%d %d\n", x, y);
        }
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: ballshoot_check title SHOT.png DIR | score SHOT.png |\n"
                 "       player SHOT.png DIR | shots SHOT.png DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "title" && argc == 4) return TitleCommand(argv[2], argv[3]);
    if (command == "score" && argc == 3) return ScoreCommand(argv[2]);
    if (command == "player" && argc == 4) return PlayerCommand(argv[2], argv[3]);
    if (command == "shots" && argc == 4) return ShotsCommand(argv[2], argv[3]);
    return Usage();
}
