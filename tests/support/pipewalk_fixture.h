// Small synthetic pictures of pipewalk in a scratch folder that becomes the
// current directory, so the game's relative paths find them.
//
// The tiles are plain bands with known colours so a test can say exactly
// which pixels the bake must make solid:
//   cell tiles 50 x 20: rows 0-1 transparent, rows 2-17 opaque in the tile's
//     colour except column 10, which is opaque pure black; rows 18-19 transparent;
//   floor 600 x 50 opaque in kFloor; break 40 x 50: columns 0-9 and 30-39 kBreak,
//     columns 10-29 opaque pure black (a gap in the floor);
//   figure 75 x 21: three cells, each solid kFigure with a transparent border column;
//   background 800 x 600 JPEG in kBackground.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/scratch.h"

namespace testing_support {

struct PipewalkColours {
    static constexpr std::uint32_t kPipe = 0xFF30A0F0;
    static constexpr std::uint32_t kLeftExit = 0xFFF0A030;
    static constexpr std::uint32_t kRightExit = 0xFF30F0A0;
    static constexpr std::uint32_t kFloor = 0xFFA0A0A0;
    static constexpr std::uint32_t kBreak = 0xFFF03030;
    static constexpr std::uint32_t kFigure = 0xFFFFFF00;
    static constexpr std::uint32_t kBackground = 0xFF404080;
};

class PipewalkFixture {
  public:
    PipewalkFixture();  // writes the pictures into its folder, the current directory

    WorkingDir dir;
};

}  // namespace testing_support
