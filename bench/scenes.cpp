/*
 * Builds the fixed frames the benchmarks draw and several ways of drawing them. The pipewalk scene
 * takes its pictures from the game's own start-up, run under a scripted system. The ball scene is
 * drawn synthetically. BallshootFrame restores a fixed stage-3 game state before each draw. Each
 * scene can be drawn through the platform's Graphics functions, through pixman over premultiplied
 * copies, or as a "floor" of plain row copies and zero fills over the same rectangles. Compare
 * measures how far two results differ.
 */
#include "bench/scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "ballshoot/game_loop.h"
#include "ballshoot/globals.h"
#include "ballshoot/startup.h"
#include "ballshoot/tball.h"
#include "ballshoot/tschuss.h"
#include "pipewalk/globals.h"
#include "pipewalk/tgame.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/font.h"
#include "platform/placement.h"
#include "platform/platform.h"
#include "platform/system_scripted.h"
#include "platform/window.h"

namespace bench {

namespace {

using pf::Argb;

// Clamps to 0..255, then rounds half up. For example, 127.4 gives 127, 127.5 gives 128, and -3
// gives 0.
std::uint32_t Clamp8(double v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5);
}

pf::TImage OneFrame(pf::Surface frame, float hx = 0, float hy = 0) {
    pf::TImage image;
    image.width = frame.width;
    image.height = frame.height;
    image.flags = pf::kDefaultImageFlags;  // as the games load their pictures
    image.handle_x = hx;
    image.handle_y = hy;
    image.frames.push_back(std::move(frame));
    return image;
}

// A shaded ball with a soft edge two pixels wide; transparent in the corners.
pf::Surface BallPicture() {
    // The alpha (23.5 - d) * 128 is 0 at distance 23.5 and reaches 255 by about 21.5, which gives
    // the two-pixel edge. The light term peaks 8 px up and left of the centre.
    pf::Surface s(48, 48);
    for (int j = 0; j < 48; ++j) {
        for (int i = 0; i < 48; ++i) {
            const double dx = i + 0.5 - 24, dy = j + 0.5 - 24;
            const double d = std::hypot(dx, dy);
            const double a = std::clamp((23.5 - d) * 128, 0.0, 255.0);
            const double light = std::clamp(1.0 - std::hypot(dx + 8, dy + 8) / 40, 0.0, 1.0);
            s.At(i, j) = Argb(Clamp8(a), Clamp8(90 + 165 * light), Clamp8(30 + 120 * light),
                              Clamp8(40 + 60 * light));
        }
    }
    return s;
}

// A bright bolt, half-transparent at its sides, fading at its tail.
pf::Surface ShotPicture() {
    pf::Surface s(4, 16);
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 4; ++i) {
            const double side = (i == 0 || i == 3) ? 0.55 : 1.0;
            // Rows 11 to 15 fade linearly: row 11 has 5/6 of the alpha and row 15 has 1/6.
            const double tail = j < 11 ? 1.0 : (16 - j) / 6.0;
            s.At(i, j) = Argb(Clamp8(255 * side * tail), 255, 240, 120);
        }
    }
    return s;
}

// A figure: an opaque body with an anti-aliased rim on a transparent cell.
pf::Surface PlayerPicture() {
    pf::Surface s(48, 64);
    for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 48; ++i) {
            const double dx = (i + 0.5 - 24) / 20, dy = (j + 0.5 - 34) / 28;
            const double d = std::hypot(dx, dy);
            // Distances are normalised to a 20 x 28 ellipse centred at (24, 34). Because of the
            // factor 20, the alpha drops from 255 to 0 over the last twentieth of the radius.
            const double a = std::clamp((1.0 - d) * 20 * 255, 0.0, 255.0);
            s.At(i, j) = Argb(Clamp8(a), 60 + (i * 3) % 60, 120 + j, 200);
        }
    }
    return s;
}

pf::Surface BackgroundPicture(int w, int h) {
    pf::Surface s(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column and row reach 255 exactly; it needs w and h
            // above 1.
            s.At(x, y) = Argb(255, x * 255 / (w - 1), y * 255 / (h - 1), ((x ^ y) & 63) + 64);
        }
    }
    return s;
}

// Scales each colour by alpha with rounding. For a = 128 and c = 255: (255 * 128 + 127) / 255 =
// 128.
std::uint32_t Premultiplied(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return Argb(a, mul((p >> 16) & 255), mul((p >> 8) & 255), mul(p & 255));
}

// Wraps the target's own pixel memory with a stride of width * 4 bytes, so pixman writes straight
// into the surface. The caller unrefs the image.
pixman_image_t* WrapTarget(pf::Surface& target) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height,
                                    target.pixels.data(), target.width * 4);
}

// Composites `src` placed by `p` (the placement rule's inverse map) over its
// box. pixman maps the destination point (X + 0.5, Y + 0.5) to the source, so
// the matrix is the placement's map moved by half a pixel.
void CompositePlaced(pixman_op_t op, pixman_image_t* src, pixman_image_t* dst,
                     const pf::Placement& p, int targetWidth, int targetHeight,
                     pixman_filter_t filter) {
    // An invalid placement draws nothing. With the half-pixel term folded into the offset,
    // pixman's sample at (X + 0.5, Y + 0.5) gives u0 + dux X + duy Y, which is the placement's
    // value for pixel (X, Y).
    if (!p.valid) return;
    const double m[2][3] = {{p.dux, p.duy, p.u0 - 0.5 * (p.dux + p.duy)},
                            {p.dvx, p.dvy, p.v0 - 0.5 * (p.dvx + p.dvy)}};
    pixman_transform_t t;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) t.matrix[i][j] = pixman_double_to_fixed(m[i][j]);
    // The bottom row of an affine matrix is (0, 0, 1) in 16.16 fixed point.
    t.matrix[2][0] = t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    // Without repeat, points outside the source read as transparent, so OVER leaves those
    // destination pixels unchanged.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    // The placement's box is clipped to the target, and an empty box returns before compositing.
    const int x0 = std::max(p.x0, 0), y0 = std::max(p.y0, 0);
    const int x1 = std::min(p.x1, targetWidth), y1 = std::min(p.y1, targetHeight);
    if (x0 >= x1 || y0 >= y1) return;
    // The source origin equals the destination origin because the transform already maps
    // destination coordinates into the source.
    pixman_image_composite32(op, src, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
}

void CompositeAt(pixman_op_t op, pixman_image_t* src, pixman_image_t* dst, int x, int y, int w,
                 int h) {
    // Clears any transform or filter that an earlier CompositePlaced left on this image, so the
    // copy is 1:1 with its corner at (x, y).
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
}

void Fill(pixman_image_t* dst, std::uint32_t argb, int x, int y, int w, int h) {
    // Widens 8-bit channels to 16 bits by multiplying by 257, so 0xFF gives 0xFFFF and 0x80 gives
    // 0x8080. The fields go red, green, blue, alpha.
    const pixman_color_t colour = {static_cast<std::uint16_t>(((argb >> 16) & 255) * 257),
                                   static_cast<std::uint16_t>(((argb >> 8) & 255) * 257),
                                   static_cast<std::uint16_t>((argb & 255) * 257),
                                   static_cast<std::uint16_t>((argb >> 24) * 257)};
    const pixman_rectangle16_t rect = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                       static_cast<std::uint16_t>(w),
                                       static_cast<std::uint16_t>(h)};
    // SRC replaces the pixels, alpha included, instead of blending over them.
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &colour, 1, &rect);
}

// The current directory for a game's loading step, where its bare file names
// find the pictures; the previous one again when this goes.
class InFolder {
  public:
    // If the folder cannot be entered, the run ends through pf::Stop. On the way out, a failure to
    // return to the previous folder is ignored.
    explicit InFolder(const char* folder) : previous_(std::filesystem::current_path()) {
        std::error_code error;
        std::filesystem::current_path(folder, error);
        if (error) pf::Stop(std::string("cannot enter ") + folder + ": " + error.message());
    }
    ~InFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

// `target` lent to `graphics` as its back buffer while this lasts (a swap, no
// copy); the pending clear is resolved before it is given back.
class Lent {
  public:
    Lent(pf::Graphics& graphics, pf::Surface& target) : graphics_(graphics), target_(target) {
        // After the swap, graphics_.back owns the target's pixels, so drawing lands directly in
        // target. The destructor resolves the pending clear first, so the clear reaches those
        // pixels before they are swapped back.
        std::swap(graphics_.back, target_);
    }
    ~Lent() {
        graphics_.ResolveClear();
        std::swap(graphics_.back, target_);
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

  private:
    pf::Graphics& graphics_;
    pf::Surface& target_;
};

}  // namespace

const char* PipewalkProgramDir() {
    return PIPEWALK_PROGRAM_DIR;
}

const char* BallshootProgramDir() {
    return BALLSHOOT_PROGRAM_DIR;
}

// Runs pipewalk's own Init inside its program folder, under a scripted system, with the 800 x 600
// window it expects. The three image references are copied out before the second ResetState clears
// the game's state. The platform's scope ends before the scene is returned.
PipewalkScene MakePipewalkScene() {
    InFolder folder(PipewalkProgramDir());
    PipewalkScene scene;
    pf::ScriptedSystem system;
    {
        pf::Platform platform(system);
        pf::InitFacilities();
        if (!pf::OpenWindow(800, 600, 0, 60, 0)) pf::Stop(pf::LastError());
        pipewalk::ResetState();
        pipewalk::TGame::Init();
        scene.background = pipewalk::background;
        scene.level = pipewalk::mapImage;
        scene.figure = pipewalk::walkImage;
        pipewalk::ResetState();
    }
    return scene;
}

BallScene MakeBallScene() {
    BallScene s;
    s.background = OneFrame(BackgroundPicture(640, 480));
    s.ball = OneFrame(BallPicture(), 24, 24);
    s.shot = OneFrame(ShotPicture());
    s.player = OneFrame(PlayerPicture());
    // Fifteen balls are laid out with scales cycling 1, 0.8, 0.7, 0.6. For example, k = 4 sits at
    // x 198.25, y 100.4 + (284 mod 260) = 124.4, with scale 1.0 and rotation 111.
    const float scales[] = {1.0f, 0.8f, 0.7f, 0.6f};
    for (int k = 0; k < 15; ++k) {
        s.balls.push_back({44.25f + 38.5f * k, 100.4f + static_cast<float>((k * 71) % 260),
                           scales[k % 4], 17.0f + 23.5f * k});
    }
    // Fifty-one shots span x 10 to 610. Their y is 440 - (29k mod 400); for example, k = 14 gives
    // 440 - 6 = 434.
    for (int k = 0; k < 51; ++k) {
        s.shots.push_back({10.0f + 12.0f * k, 440.0f - static_cast<float>((k * 29) % 400)});
    }
    s.text = "Stage 3 - Punkte: 123456789012";
    return s;
}

// --- ballshoot's own frame ---------------------------------------------------------

struct BallshootFrame::State {
    // Field order matches the brace lists below: scl, x, y, rot, drx, dry, nrg. The rad field is
    // filled in afterwards.
    struct Ball {
        float scl, x, y, rot, drx;
        std::int32_t dry;
        float nrg;
        float rad = 0;  // as the splits make it
    };
    struct Shot {
        float x, y, life;
    };
    std::vector<Ball> balls;
    std::vector<Shot> shots;
    float gravity = 0;
    float shotLength = 0, shotWidth = 0;
};

BallshootFrame::BallshootFrame()
    : system_(std::make_unique<pf::ScriptedSystem>()), state_(std::make_unique<State>()) {
    using namespace ballshoot;
    {
        InFolder folder(BallshootProgramDir());
        system_->keepPictures = false;
        system_->keepMixed = false;
        platform_ = std::make_unique<pf::Platform>(*system_);
        ResetState();
        StartUp();
    }
    State& st = *state_;
    // Stage 3: two stage changes have each added 0.1 to the gravity.
    st.gravity = Narrow(Wide(Narrow(Wide(gravity) + Wide(0.1f))) + Wide(0.1f));
    // Balls: scale, centre, rotation, horizontal speed, direction, vertical
    // speed. Each box stays clear of the two shot columns (x 200 and 344) and
    // of the player's corner.
    st.balls = {
        {1.0f, 90, 120, 15, 3, 1, 2.5f},   {1.0f, 520, 200, 200, -3, -1, 3.0f},
        {0.8f, 40, 260, 40, 3, 1, 4.0f},   {0.8f, 270, 90, 95, -3, -1, 1.5f},
        {0.8f, 440, 300, 130, 3, 1, 5.0f}, {0.7f, 130, 330, 250, -3, -1, 2.0f},
        {0.7f, 260, 210, 300, 3, 1, 1.0f}, {0.7f, 400, 60, 333, -3, 1, 0.5f},
        {0.7f, 600, 150, 62, 3, -1, 3.5f}, {0.6f, 150, 60, 5, -3, 1, 2.2f},
        {0.6f, 230, 350, 77, 3, -1, 4.4f}, {0.6f, 380, 180, 140, -3, 1, 1.1f},
        {0.6f, 470, 40, 215, 3, -1, 2.7f}, {0.6f, 580, 340, 290, -3, 1, 0.9f},
    };
    // The collision side of a ball shrinks with every split, as TBall's splits do it.
    for (State::Ball& b : st.balls) {
        // Starts from the image height and multiplies by every split scale at or above the ball's
        // own. Scale 1.0 keeps the full height, 0.7 gives h x 0.8 x 0.7, and 0.6 applies all three
        // factors.
        b.rad = static_cast<float>(ballImg->height);
        for (float scale : {0.8f, 0.7f, 0.6f}) {
            if (b.scl <= scale) b.rad = Narrow(Wide(b.rad) * Wide(scale));
        }
    }
    // Shots fired k frames ago from the player at x 176 and at x 320: 10 px
    // up and 0.1 life less for every frame since.
    st.shotLength = static_cast<float>(shotImg->height);
    st.shotWidth = static_cast<float>(shotImg->width);
    // Each pair is (player left edge, frames since firing). For example, (176, 18) puts a shot at
    // x 200, 180 px above playerY, with life 5 minus 0.1 taken eighteen times, about 3.2.
    const std::pair<int, int> fired[] = {{176, 18}, {176, 24}, {176, 30}, {320, 2},
                                         {320, 8},  {320, 14}, {320, 20}, {320, 26}};
    for (auto [playerLeft, k] : fired) {
        float life = 5.0f;
        for (int step = 0; step < k; ++step) life = Narrow(Wide(life) - Wide(0.1f));
        st.shots.push_back({Narrow(playerLeft + 24.0), Narrow(Wide(playerY) - 10.0 * k), life});
    }

    // Builds the objects, lets one DrawFrame update and draw them into a scratch frame, and stops
    // if an update removed any ball or shot.
    Reset();
    pf::Surface scratch(640, 480);
    Draw(scratch);
    if (TBall::list->Count() != static_cast<int>(st.balls.size()) ||
        TSchuss::list->Count() != static_cast<int>(st.shots.size()))
        pf::Stop("the ballshoot benchmark frame lost a ball or a shot; its state needs mending");

    // What the frame drew: the objects as their updates left them.
    drawn_.background = *bgImg;
    drawn_.ball = *ballImg;
    drawn_.shot = *shotImg;
    // Uses animFrame only while the player is moving (dir != 0), otherwise frame 0. std::as_const
    // selects the const frames so that reading does not go through a mutable access.
    drawn_.player = OneFrame(std::as_const(playerImg->frames)[dir != 0 ? animFrame : 0]);
    for (pf::TListEnum walk = TBall::list->ObjectEnumerator(); walk.HasNext();) {
        const auto ball = std::dynamic_pointer_cast<TBall>(walk.NextObject());
        drawn_.balls.push_back({ball->x, ball->y, ball->scl, ball->rot});
    }
    for (pf::TListEnum walk = TSchuss::list->ObjectEnumerator(); walk.HasNext();) {
        const auto shot = std::dynamic_pointer_cast<TSchuss>(walk.NextObject());
        drawn_.shots.push_back({shot->x, shot->y});
    }
    drawn_.playerAt = {playerX, playerY};
    drawn_.textAt = {2, 2};
    drawn_.text = ScoreLine();
    // Rebuilds the starting state, so the first timed Draw begins from the same objects the check
    // above used.
    Reset();
}

BallshootFrame::~BallshootFrame() {
    ballshoot::ResetState();  // the game's sounds go before the output they play on
    platform_.reset();
}

void BallshootFrame::Reset() {
    using namespace ballshoot;
    const State& st = *state_;
    curBall.reset();
    curShot.reset();
    TBall::list.reset();
    TSchuss::list.reset();
    for (const State::Ball& b : st.balls) {
        curBall = TBall::NBall(b.x, b.y, b.nrg, b.rad, b.drx, b.dry, b.scl);
        curBall->rot = b.rot;
    }
    for (const State::Shot& s : st.shots)
        curShot = TSchuss::NSchuss(s.x, s.y, st.shotLength, st.shotWidth, s.life);
    gravity = st.gravity;
    stage = 3;
    score = 57;
    playerX = 320.0f;
    playerY = static_cast<float>(floorY - 64);
    dir = 0;
    animFrame = 0;
    lastTick = static_cast<std::int32_t>(system_->now);  // no movement tick in the frame
}

void BallshootFrame::Draw(pf::Surface& target) {
    // Drawing needs this frame's own platform to be active and a target the size of its back
    // buffer. Lent then lets DrawFrame write straight into target.
    if (pf::Platform::Active() != platform_.get())
        pf::Stop("the ballshoot benchmark's platform is not the current one");
    pf::Graphics& graphics = pf::ScreenForDrawing();
    if (target.width != graphics.back.width || target.height != graphics.back.height)
        pf::Stop("the ballshoot benchmark draws 640 x 480 frames only");
    Lent lent(graphics, target);
    ballshoot::DrawFrame();
}

// The frames are drawn as the window's functions draw them: on a Graphics,
// whose clear is deferred into the first draw.
void DrawPipewalkOurs(pf::Surface& target, const PipewalkScene& scene) {
    // A fresh Graphics per call keeps state from leaking between calls. A scaleX of -1 mirrors the
    // figure, and the final black fill covers the 200 columns left of the level.
    pf::Graphics g;
    Lent lent(g, target);
    pf::ClearOn(g);
    pf::DrawImageOn(g, *scene.background, 0, 0, 0);
    pf::DrawImageOn(g, *scene.level, 200, 0, 0);
    g.state.scaleX = -1;
    pf::DrawImageOn(g, *scene.figure, scene.figureX, scene.figureY, scene.figureFrame);
    g.state.scaleX = 1;
    g.state.red = g.state.green = g.state.blue = 0;
    pf::FillRectOn(g, 0, 0, 200, 600);
}

void DrawBallOurs(pf::Surface& target, const BallScene& scene) {
    pf::Graphics g;
    Lent lent(g, target);
    pf::DrawState& state = g.state;
    pf::ClearOn(g);
    state.blend = pf::Blend::Alpha;
    pf::DrawImageOn(g, scene.background, 0, 0);
    for (const BallScene::Ball& b : scene.balls) {
        state.scaleX = state.scaleY = b.scale;
        state.rotation = b.rotation;
        pf::DrawImageOn(g, scene.ball, b.x, b.y);
    }
    state.scaleX = state.scaleY = 1;
    state.rotation = 0;
    for (const BallScene::Spot& shot : scene.shots) {
        pf::DrawImageOn(g, scene.shot, shot.x, shot.y);
    }
    pf::DrawImageOn(g, scene.player, scene.playerAt.x, scene.playerAt.y);
    // DrawTextOn writes to g.back directly rather than through the Graphics, so the deferred clear
    // has to be applied first or it would erase the text later.
    g.ResolveClear();
    pf::DrawTextOn(g.back, state, scene.text, scene.textAt.x, scene.textAt.y);
}

// --- pixman -------------------------------------------------------------------

struct PixmanScene::Picture {
    // The pixman image points into pixels, so this vector must not be resized after Add. pixman's
    // a8r8g8b8 expects premultiplied colour.
    std::vector<std::uint32_t> pixels;  // premultiplied
    pixman_image_t* image = nullptr;
    int width = 0, height = 0;
    bool opaque = true;
};

// A picture counts as opaque only if every source alpha is 255. The draws below then copy an
// opaque background with SRC.
PixmanScene::Picture& PixmanScene::Add(const pf::Surface& frame) {
    auto picture = std::make_unique<Picture>();
    picture->width = frame.width;
    picture->height = frame.height;
    picture->pixels.resize(frame.pixels.size());
    for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
        picture->pixels[k] = Premultiplied(frame.pixels[k]);
        if ((frame.pixels[k] >> 24) != 255) picture->opaque = false;
    }
    picture->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, frame.width, frame.height,
                                              picture->pixels.data(), frame.width * 4);
    pictures_.push_back(std::move(picture));
    return *pictures_.back();
}

// The insertion order (background, level, figure) fixes the indices DrawPipewalk reads.
PixmanScene::PixmanScene(const PipewalkScene& scene) : pipewalk_(&scene) {
    Add(scene.background->frames[0]);
    Add(scene.level->frames[0]);
    Add(scene.figure->frames[static_cast<std::size_t>(scene.figureFrame)]);
}

PixmanScene::PixmanScene(const BallScene& scene) : ball_(&scene) {
    Add(scene.background.frames[0]);
    Add(scene.ball.frames[0]);
    Add(scene.shot.frames[0]);
    Add(scene.player.frames[0]);
    // One a8 mask per character of the text: a pixel is 255 where the glyph row's bit is set,
    // counting from the high bit as the leftmost column. A null row table leaves that glyph blank.
    for (char c : scene.text) {
        const std::uint8_t* rows = pf::GlyphRows(static_cast<unsigned char>(c));
        glyphBytes_.emplace_back(pf::kGlyphWidth * pf::kGlyphHeight, 0);
        std::vector<std::uint8_t>& bytes = glyphBytes_.back();
        for (int j = 0; j < pf::kGlyphHeight; ++j) {
            for (int i = 0; i < pf::kGlyphWidth; ++i) {
                if (rows != nullptr && (rows[j] & (0x80u >> i)))
                    bytes[j * pf::kGlyphWidth + i] = 255;
            }
        }
        glyphs_.push_back(pixman_image_create_bits(PIXMAN_a8, pf::kGlyphWidth, pf::kGlyphHeight,
                                                   reinterpret_cast<std::uint32_t*>(bytes.data()),
                                                   pf::kGlyphWidth));
    }
    const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // A solid white source; compositing it through each glyph mask paints white text.
    solid_ = pixman_image_create_solid_fill(&white);
}

PixmanScene::~PixmanScene() {
    for (auto& picture : pictures_) pixman_image_unref(picture->image);
    for (pixman_image_t* glyph : glyphs_) pixman_image_unref(glyph);
    if (solid_ != nullptr) pixman_image_unref(solid_);
}

void PixmanScene::Draw(pf::Surface& target) {
    // Each constructor sets only one of the two scene pointers, so exactly one branch draws.
    pixman_image_t* dst = WrapTarget(target);
    if (pipewalk_ != nullptr) DrawPipewalk(dst);
    if (ball_ != nullptr) DrawBall(dst);
    pixman_image_unref(dst);
}

void PixmanScene::DrawPipewalk(pixman_image_t* dst) {
    const PipewalkScene& s = *pipewalk_;
    Picture& background = *pictures_[0];
    Picture& level = *pictures_[1];
    Picture& figure = *pictures_[2];
    // The steps mirror DrawPipewalkOurs: black fill, background, level at x 200, the mirrored
    // figure with nearest sampling, then black over the left 200 columns.
    Fill(dst, Argb(255, 0, 0, 0), 0, 0, 800, 600);
    CompositeAt(background.opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, background.image, dst, 0, 0,
                background.width, background.height);
    CompositeAt(PIXMAN_OP_OVER, level.image, dst, 200, 0, level.width, level.height);
    const pf::Placement p = pf::Place(s.figureX, s.figureY, s.figure->handle_x, s.figure->handle_y,
                                      figure.width, figure.height, -1, 1, 0);
    CompositePlaced(PIXMAN_OP_OVER, figure.image, dst, p, 800, 600, PIXMAN_FILTER_NEAREST);
    Fill(dst, Argb(255, 0, 0, 0), 0, 0, 200, 600);
}

void PixmanScene::DrawBall(pixman_image_t* dst) {
    const BallScene& s = *ball_;
    Picture& background = *pictures_[0];
    Picture& ball = *pictures_[1];
    Picture& shot = *pictures_[2];
    Picture& player = *pictures_[3];
    Fill(dst, Argb(255, 0, 0, 0), 0, 0, 640, 480);
    CompositeAt(background.opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, background.image, dst, 0, 0,
                background.width, background.height);
    for (const BallScene::Ball& b : s.balls) {
        // Balls go through the full placement with scale and rotation, sampled bilinearly. Shots
        // and the player are plain copies at truncated integer positions.
        const pf::Placement p = pf::Place(b.x, b.y, s.ball.handle_x, s.ball.handle_y, ball.width,
                                          ball.height, b.scale, b.scale, b.rotation);
        CompositePlaced(PIXMAN_OP_OVER, ball.image, dst, p, 640, 480, PIXMAN_FILTER_BILINEAR);
    }
    for (const BallScene::Spot& at : s.shots) {
        CompositeAt(PIXMAN_OP_OVER, shot.image, dst, static_cast<int>(at.x), static_cast<int>(at.y),
                    shot.width, shot.height);
    }
    CompositeAt(PIXMAN_OP_OVER, player.image, dst, static_cast<int>(s.playerAt.x),
                static_cast<int>(s.playerAt.y), player.width, player.height);
    // Glyph k lands at textAt.x + kGlyphWidth * k, one fixed-width cell after another.
    for (std::size_t k = 0; k < glyphs_.size(); ++k) {
        pixman_image_composite32(
            PIXMAN_OP_OVER, solid_, glyphs_[k], dst, 0, 0, 0, 0,
            static_cast<int>(s.textAt.x) + pf::kGlyphWidth * static_cast<int>(k),
            static_cast<int>(s.textAt.y), pf::kGlyphWidth, pf::kGlyphHeight);
    }
}

// --- the floor -------------------------------------------------------------------

void FloorScene::AddCopy(const pf::Surface& from, int x, int y, int width, int height) {
    // Stores a pointer into from's pixels, so from must outlive the scene. The source row stride
    // is from.width pixels.
    layers_.push_back({x, y, width, height, from.pixels.data(), from.width});
}

// A null source marks a layer that Draw fills with zeros.
void FloorScene::AddFill(int x, int y, int width, int height) {
    layers_.push_back({x, y, width, height, nullptr, 0});
}

// A single full-frame copy from an owned frame filled with one colour.
FloorScene::FloorScene(int width, int height) : frame_(width, height, Argb(255, 1, 2, 3)) {
    AddCopy(frame_, 0, 0, width, height);
}

FloorScene::FloorScene(const PipewalkScene& s) {
    AddFill(0, 0, 800, 600);
    AddCopy(s.background->frames[0], 0, 0, 800, 600);
    AddCopy(s.level->frames[0], 200, 0, 600, 600);
    // Each layer copies or zeroes the rectangle the real draw touches, with no blending, scaling
    // or mirroring.
    AddCopy(s.figure->frames[0], static_cast<int>(s.figureX) - 12, static_cast<int>(s.figureY) - 10,
            s.figure->width, s.figure->height);
    AddFill(0, 0, 200, 600);
}

FloorScene::FloorScene(const BallScene& s) {
    AddFill(0, 0, 640, 480);
    AddCopy(s.background.frames[0], 0, 0, 640, 480);
    for (const BallScene::Ball& b : s.balls) {
        // The scaled ball's side is rounded up and centred on the ball. For example, 48 x 0.7 =
        // 33.6 gives 34, starting 17 px left and up.
        const int side = static_cast<int>(std::ceil(s.ball.width * b.scale));
        AddCopy(s.ball.frames[0], static_cast<int>(b.x) - side / 2,
                static_cast<int>(b.y) - side / 2, side, side);
    }
    for (const BallScene::Spot& at : s.shots) {
        AddCopy(s.shot.frames[0], static_cast<int>(at.x), static_cast<int>(at.y), s.shot.width,
                s.shot.height);
    }
    AddCopy(s.player.frames[0], static_cast<int>(s.playerAt.x), static_cast<int>(s.playerAt.y),
            s.player.width, s.player.height);
    AddFill(static_cast<int>(s.textAt.x), static_cast<int>(s.textAt.y),
            static_cast<int>(s.text.size()) * pf::kGlyphWidth, pf::kGlyphHeight);
}

void FloorScene::Draw(pf::Surface& target) {
    // Each layer is clipped to the target, and empty widths are skipped. The source read starts at
    // (y - layer.y, x0 - layer.x), so a layer at x -5 copies from its source column 5.
    for (const Layer& layer : layers_) {
        const int x0 = std::max(layer.x, 0), y0 = std::max(layer.y, 0);
        const int x1 = std::min(layer.x + layer.width, target.width);
        const int y1 = std::min(layer.y + layer.height, target.height);
        if (x0 >= x1) continue;
        const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
        for (int y = y0; y < y1; ++y) {
            std::uint32_t* to = target.Row(y) + x0;
            if (layer.source == nullptr) {
                std::memset(to, 0, bytes);
            } else {
                std::memcpy(to,
                            layer.source +
                                static_cast<std::size_t>(y - layer.y) * layer.sourceStride +
                                (x0 - layer.x),
                            bytes);
            }
        }
    }
}

// Compares only the pixels both surfaces have. For each differing pixel, it takes the largest gap
// over all four channels, alpha included. For example, 0xFF102030 against 0xFF102333 gives gaps 0,
// 0, 3, 3, so most is 3 and the pixel counts in beyond2.
FrameDiff Compare(const pf::Surface& a, const pf::Surface& b) {
    FrameDiff diff;
    const std::size_t n = std::min(a.pixels.size(), b.pixels.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (a.pixels[k] == b.pixels[k]) continue;
        ++diff.pixels;
        int most = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int ca = static_cast<int>((a.pixels[k] >> shift) & 255);
            const int cb = static_cast<int>((b.pixels[k] >> shift) & 255);
            most = std::max(most, std::abs(ca - cb));
        }
        diff.maxChannel = std::max(diff.maxChannel, most);
        if (most > 2) ++diff.beyond2;
    }
    return diff;
}

}  // namespace bench
