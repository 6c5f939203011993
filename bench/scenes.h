// The frame workloads of the benchmarks, each drawn three ways into the same
// target: through the platform's drawing code, through pixman doing the same
// pixels, and as the memory floor (memset/memcpy of the bytes every layer
// covers).
#pragma once

#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/surface.h"

namespace pf {
class Platform;
class ScriptedSystem;
}  // namespace pf

namespace bench {

// pipewalk's frame: clear, the 800 × 600 background, the baked 600 × 600
// level at (200, 0), the 25 × 21 figure mirrored, the 200 × 600 black panel.
struct PipewalkScene {
    pf::ImageRef background, level, figure;
    float figureX = 420, figureY = 263;
    int figureFrame = 1;
};

// Loads the game's generated pictures and bakes a level with the game's own
// loading step on the scripted system. Stops the program with a message when
// the pictures are missing.
PipewalkScene MakePipewalkScene();

// The folders that hold the built games and their pictures.
const char* PipewalkProgramDir();
const char* BallshootProgramDir();

// A busy frame of the ball game: clear 640 × 480, an opaque background, 15
// balls of 48 × 48 with alpha, each turned by its own angle and scaled 1.0,
// 0.8, 0.7 or 0.6 (alpha blending, bilinear), 51 shots of 4 × 16, one 48 × 64
// player cell and a 30-character text line. Also the shape in which
// BallshootFrame tells what the game's frame drew.
struct BallScene {
    struct Ball {
        float x, y, scale, rotation;
    };
    struct Spot {
        float x, y;
    };
    pf::TImage background, ball, shot, player;
    std::vector<Ball> balls;
    std::vector<Spot> shots;
    Spot playerAt{296, 410}, textAt{4, 4};
    std::string text;
};

BallScene MakeBallScene();

// ballshoot in the middle of a stage, on the scripted system: the game's own
// start-up has loaded its generated pictures and sounds, and the stage is set
// through the game's globals and types: stage 3, 14 balls (2 of each scale
// 1.0, 3 of 0.8, 4 of 0.7, 5 of 0.6, more than one stage ever holds at once),
// 8 shots in flight in two columns, the player standing, the score line. No
// shot meets a ball and none runs out in the frame, so every frame draws the
// same things.
class BallshootFrame {
  public:
    // Stops the program with a message when the game's files are missing or
    // its frame does not keep every ball and shot.
    BallshootFrame();
    ~BallshootFrame();
    BallshootFrame(const BallshootFrame&) = delete;
    BallshootFrame& operator=(const BallshootFrame&) = delete;

    // Puts the stage back as it was before the frame, which moves everything.
    void Reset();
    // The game's frame up to its timer wait (ballshoot::DrawFrame) drawn into
    // `target`, 640 × 480, lent to the window's back buffer for it.
    void Draw(pf::Surface& target);
    // What the frame draws and where, for pixman and the floors.
    const BallScene& Drawn() const { return drawn_; }

  private:
    struct State;
    std::unique_ptr<pf::ScriptedSystem> system_;  // outlives the platform over it
    std::unique_ptr<pf::Platform> platform_;
    std::unique_ptr<State> state_;
    BallScene drawn_;
};

void DrawPipewalkOurs(pf::Surface& target, const PipewalkScene& scene);
void DrawBallOurs(pf::Surface& target, const BallScene& scene);

// pixman images of a scene's pictures (premultiplied copies made once) and the
// operations that make the same frame: SRC for fills and opaque copies, OVER
// for source alpha, affine transforms with bilinear filtering.
class PixmanScene {
  public:
    explicit PixmanScene(const PipewalkScene& scene);
    explicit PixmanScene(const BallScene& scene);
    ~PixmanScene();
    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;

    void Draw(pf::Surface& target);

  private:
    struct Picture;
    Picture& Add(const pf::Surface& frame);
    void DrawPipewalk(pixman_image_t* dst);
    void DrawBall(pixman_image_t* dst);

    const PipewalkScene* pipewalk_ = nullptr;
    const BallScene* ball_ = nullptr;
    std::vector<std::unique_ptr<Picture>> pictures_;
    std::vector<std::vector<std::uint8_t>> glyphBytes_;
    std::vector<pixman_image_t*> glyphs_;  // a8 masks of the text's characters
    pixman_image_t* solid_ = nullptr;      // the text colour
};

// Memory floors. The frame's: one memcpy of the width × height pixels a
// frame must write. The layers': each layer as one memset (fills) or memcpy
// (pictures) of the bytes it covers, from sources of the layer's size.
class FloorScene {
  public:
    FloorScene(int width, int height);
    explicit FloorScene(const PipewalkScene& scene);
    explicit FloorScene(const BallScene& scene);
    void Draw(pf::Surface& target);

  private:
    struct Layer {
        int x, y, width, height;
        const std::uint32_t* source;  // nullptr for a fill
        int sourceStride;
    };
    void AddCopy(const pf::Surface& from, int x, int y, int width, int height);
    void AddFill(int x, int y, int width, int height);
    pf::Surface frame_;  // the source of the frame's floor
    std::vector<Layer> layers_;
};

// How far two frames are apart.
struct FrameDiff {
    long pixels = 0;     // pixels that differ
    long beyond2 = 0;    // pixels that differ by more than 2 in a channel
    int maxChannel = 0;  // largest difference of one channel
};
FrameDiff Compare(const pf::Surface& a, const pf::Surface& b);

}  // namespace bench
