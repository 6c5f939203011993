// Small synthetic pictures and sounds of ballshoot in a scratch folder that
// becomes the current directory, so the game's bare file names find them.
//
// Plain colours, so a test knows its pixels:
//   "t.jpg", "bg.jpg" 640 x 480 JPEG in kTitle and kBackground;
//   "sh.png" 4 x 16, opaque kShot;
//   "as.png" 48 x 48, opaque kBall;
//   "pl.png" 384 x 128: 16 opaque cells of 48 x 64, cell n in PlayerCell(n);
//   "ex.ogg", "sh.ogg", "bgm.ogg" mono 22050 Hz tones of kSoundFrames frames.
#pragma once

#include <cstdint>
#include <string>

#include "platform/surface.h"
#include "tests/support/scratch.h"

namespace testing_support {

struct BallshootColours {
    static constexpr std::uint32_t kTitle = 0xFF3070C0;
    static constexpr std::uint32_t kBackground = 0xFF406030;
    static constexpr std::uint32_t kShot = 0xFFFFF040;
    static constexpr std::uint32_t kBall = 0xFFE03020;
    static constexpr std::uint32_t PlayerCell(int cell) {
        return 0xFF000000u | (static_cast<std::uint32_t>(cell + 1) * 0x0F0A05u);
    }
};

class BallshootFixture {
  public:
    static constexpr int kSoundFrames = 2205;  // 0.1 s at 22050 Hz

    BallshootFixture();  // writes the files into its folder, the current directory

    // Replaces one picture with `picture` as PNG (or JPEG when the name says so).
    void Write(const std::string& name, const pf::Surface& picture);

    WorkingDir dir;
};

}  // namespace testing_support
