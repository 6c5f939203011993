// Level generation and the bake.
#include "pipewalk/tmap.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "pipewalk/globals.h"
#include "pipewalk/twobble.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "tests/support/headless.h"
#include "tests/support/pipewalk_fixture.h"

namespace {

using testing_support::PipewalkColours;

// Hands out the given values in turn and records every range asked for.
class ScriptedRandom : public pf::RandomSource {
  public:
    // Kept as a deque so Range can hand values out from the front in the order given.
    explicit ScriptedRandom(std::vector<double> values) : values_(values.begin(), values.end()) {}
    void Seed(std::uint32_t) override {}
    // Records the asked range first, so the draw that runs the script dry is still counted; the
    // value returned ignores the range, and an empty script throws instead of inventing one.
    double Range(double minimum, double maximum) override {
        calls.emplace_back(minimum, maximum);
        if (values_.empty()) throw std::runtime_error("scripted random: out of values");
        double v = values_.front();
        values_.pop_front();
        return v;
    }
    std::vector<std::pair<double, double>> calls;

  private:
    std::deque<double> values_;
};

// A window, the fixture pictures and the figure prepared, as the loading step leaves them.
struct Level {
    testing_support::PipewalkFixture fixture;
    testing_support::Headless headless{800, 600};
    // Globals are reset before TWobble and TMap are initialised and again on destruction, so no
    // test sees another's map or figure.
    Level() {
        pipewalk::ResetState();
        pipewalk::TWobble::Init();
        pipewalk::TMap::Init();
    }
    ~Level() { pipewalk::ResetState(); }
};

// Reads map(j, i) column first: Row(1) is the second row's 12 cells, columns 0 to 11.
std::vector<int> Row(int i) {
    std::vector<int> row;
    for (int j = 0; j < 12; ++j) row.push_back(pipewalk::map(j, i));
    return row;
}

int HoleOf(int i) {
    for (int j = 0; j < 12; ++j)
        if (pipewalk::map(j, i) == 0) return j;
    return -1;
}

TEST(LevelGeneration, ScriptedDrawsGiveTheExactLevel) {
    Level level;
    // Row 0: 2.99 -> 2. Row 1: 2.5 hits the hole above (2), redrawn: 8.999 -> 8.
    // Rows 2..7: 5, 5 again (redraw) then 4, 7, 3, 6, 2. Then breakX: 3.337 * 50 -> 166.
    ScriptedRandom random({2.99, 2.5, 8.999, 5.0, 5.7, 4.2, 7.0, 3.1, 6.6, 2.0, 3.337});
    level.headless.platform->random = &random;
    pipewalk::TMap::Create();

    // With the hole at 2, a left exit (2) sits just before it and a right exit (3) just after,
    // with a right exit at column 0 and a left exit at column 11.
    EXPECT_EQ(Row(0), (std::vector<int>{3, 2, 0, 3, 1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(Row(1), (std::vector<int>{3, 1, 1, 1, 1, 1, 1, 2, 0, 3, 1, 2}));
    int holes[] = {2, 8, 5, 4, 7, 3, 6, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(HoleOf(i), holes[i]) << "row " << i;
    EXPECT_EQ(pipewalk::breakX, 166);

    // Eight rows, two redraws where a draw repeated the hole above (2.5 after 2, 5.7 after 5.0),
    // and breakX make 11 draws.
    ASSERT_EQ(random.calls.size(), 11u);
    // Hole draws ask for (2, 9) and are truncated, so 8.999 gives 8 and holes lie in columns 2 to
    // 8.
    for (std::size_t k = 0; k + 1 < random.calls.size(); ++k)
        EXPECT_EQ(random.calls[k], std::make_pair(2.0, 9.0)) << k;
    // breakX is its draw times 50, truncated: 3.337 × 50 = 166.85 gives 166.
    EXPECT_EQ(random.calls.back(), std::make_pair(1.0, 10.0)) << "breakX is drawn last";

    // Stored column after column: byte 8j + i is cell [j, i].
    EXPECT_EQ(pipewalk::map.Bytes()[8 * 2 + 0], 0);
    // Byte 65 is column 8 of row 1, its hole; byte 73, column 9, is the right exit after it.
    EXPECT_EQ(pipewalk::map.Bytes()[8 * 8 + 1], 0);
    EXPECT_EQ(pipewalk::map.Bytes()[8 * 9 + 1], 3);
}

// Every row a level can have, by its hole's column (2 to 8): a right exit at
// the left edge and after the hole, a left exit before it and at the right edge.
const std::vector<int> kRowWithHole[] = {
    {3, 2, 0, 3, 1, 1, 1, 1, 1, 1, 1, 2},  //
    {3, 1, 2, 0, 3, 1, 1, 1, 1, 1, 1, 2},  //
    {3, 1, 1, 2, 0, 3, 1, 1, 1, 1, 1, 2},  //
    {3, 1, 1, 1, 2, 0, 3, 1, 1, 1, 1, 2},  //
    {3, 1, 1, 1, 1, 2, 0, 3, 1, 1, 1, 2},  //
    {3, 1, 1, 1, 1, 1, 2, 0, 3, 1, 1, 2},  //
    {3, 1, 1, 1, 1, 1, 1, 2, 0, 3, 1, 2},  //
};

TEST(LevelGeneration, InvariantsHoldForManySeeds) {
    Level level;
    std::vector<int> holeCount(12, 0);
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        level.headless.platform->twister.Seed(seed);
        pipewalk::TMap::Create();
        for (int i = 0; i < 8; ++i) {
            std::vector<int> row = Row(i);
            ASSERT_EQ(std::count(row.begin(), row.end(), 0), 1) << seed;
            int h = HoleOf(i);
            ASSERT_GE(h, 2);
            ASSERT_LE(h, 8);
            if (i > 0) {
                // Neighbouring rows never share a hole column; the scripted test shows the redraw
                // that keeps this.
                ASSERT_NE(h, HoleOf(i - 1)) << seed << " row " << i;
            }
            ++holeCount[h];
            ASSERT_EQ(row, kRowWithHole[h - 2]) << seed << " row " << i;
        }
        ASSERT_GE(pipewalk::breakX, 50);
        ASSERT_LE(pipewalk::breakX, 499);
    }
    // 2400 rows over 7 columns average about 343; more than 200 each shows every column gets
    // drawn.
    for (int h = 2; h <= 8; ++h) EXPECT_GT(holeCount[h], 200) << "every column 2-8 occurs";
}

// What the bake must hold at level pixel (x, y), from the fixture's known tiles.
std::uint32_t ExpectedBake(int x, int y) {
    std::uint32_t want = 0;  // transparent
    // Tile rows are 60 tall from y 50, ending at 530; tile columns are 50 wide. For (125, 112): i
    // 1, v 2, j 2, u 25, opaque unless cell [2, 1] is the hole.
    if (y >= 50 && y < 50 + 60 * 8) {
        int i = (y - 50) / 60, v = (y - 50) % 60, j = x / 50, u = x % 50;
        std::uint8_t cell = pipewalk::map(j, i);
        if (cell != 0 && v >= 2 && v <= 17 && u != 10) {
            want = cell == 1   ? PipewalkColours::kPipe
                   : cell == 2 ? PipewalkColours::kLeftExit
                               : PipewalkColours::kRightExit;
        }
    }
    // With breakX 166, x 166..175 and 196..205 take the break colour and 176..195 stay
    // transparent.
    if (y >= 550) {
        want = PipewalkColours::kFloor;
        int bx = x - pipewalk::breakX;
        if (bx >= 0 && bx < 40) want = bx >= 10 && bx < 30 ? 0 : PipewalkColours::kBreak;
    }
    return want;
}

TEST(LevelBake, OpaqueExactlyWhereTilesDrewNonBlack) {
    Level level;
    level.headless.platform->twister.Seed(7);
    pipewalk::TMap::Create();
    const pf::TImage& baked = *pipewalk::mapImage;
    ASSERT_EQ(baked.width, 600);
    ASSERT_EQ(baked.height, 600);
    ASSERT_EQ(baked.FrameCount(), 1);
    EXPECT_TRUE(baked.Masked());
    EXPECT_TRUE(baked.flags & pf::kDynamicImage);
    const pf::Surface& px = baked.frames[0];
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 600; ++x) {
            std::uint32_t want = ExpectedBake(x, y);
            std::uint32_t got = px.At(x, y);
            // Transparent pixels are held only to alpha below 128; drawn ones must match exactly.
            if (want == 0) {
                ASSERT_LT(pf::AlphaOf(got), 128u) << x << "," << y;
            } else {
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
    }
    for (std::uint32_t p : level.headless.Back().pixels)
        ASSERT_EQ(pf::RgbOf(p), 0u) << "the back buffer is black after the bake";
}

TEST(LevelBake, DrawnAt200ItShowsEveryOpaquePixelWhereTheBakePutIt) {
    Level level;
    pipewalk::TMap::Create();
    // The clear colour 1, 2, 3 reads back as 0xFF010203, which must show left of x 200 and
    // wherever the bake is transparent.
    pf::SetClsColor(1, 2, 3);
    pf::ClearScreen();
    pipewalk::TMap::DrawSimple();
    const pf::Surface& back = level.headless.Back();
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            std::uint32_t want = x < 200 ? 0 : ExpectedBake(x - 200, y);
            ASSERT_EQ(back.At(x, y), want == 0 ? 0xFF010203u : want) << x << "," << y;
        }
    }
}

}  // namespace
