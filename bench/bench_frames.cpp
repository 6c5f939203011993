// Frame workloads (ours, pixman, floor), the level bake, collision tests and
// presenting one frame to SDL. See bench/README.md.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "bench/report.h"
#include "bench/scenes.h"
#include "pipewalk/globals.h"
#include "pipewalk/tgame.h"
#include "pipewalk/tmap.h"
#include "platform/collide.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "platform/system_scripted.h"
#include "platform/system_sdl.h"
#include "platform/window.h"

namespace {

// Each whole-frame benchmark and the ballshoot frame run this many repetitions, and only their
// aggregates (mean, median, deviation) are shown.
constexpr int kRepetitions = 7;

// Built on first call and kept for the process, so PrintAgreement and every benchmark draw the
// same scene and none of them pays for building it inside a timed loop.
const bench::PipewalkScene& Pipewalk() {
    static const bench::PipewalkScene scene = bench::MakePipewalkScene();
    return scene;
}

const bench::BallScene& Balls() {
    static const bench::BallScene scene = bench::MakeBallScene();
    return scene;
}

// Not const, unlike the two scenes above: drawing the frame runs game code that changes the stage,
// so users call Reset before drawing it again.
bench::BallshootFrame& Ballshoot() {
    static bench::BallshootFrame frame;
    return frame;
}

// The target is made once and drawn over in every iteration, so each draw lands on the previous
// iteration's result; DoNotOptimize and ClobberMemory keep the compiler from dropping pixel writes
// that nothing reads.
void RunFrame(benchmark::State& state, int width, int height,
              const std::function<void(pf::Surface&)>& draw) {
    pf::Surface target(width, height, 0);
    for (auto _ : state) {
        draw(target);
        benchmark::DoNotOptimize(target.pixels.data());
        benchmark::ClobberMemory();
    }
}

void RegisterFrame(const char* name, int width, int height,
                   std::function<void(pf::Surface&)> draw) {
    // The lambda copies width, height and the draw function, so they outlive this call and stay
    // valid until the benchmark runs.
    benchmark::RegisterBenchmark(
        name, [=](benchmark::State& state) { RunFrame(state, width, height, draw); })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->DisplayAggregatesOnly(true);
}

// One layer of a frame, drawn again and again onto the frame's background.
void RegisterPart(const char* name, bool ball, void (*draw)(pf::Surface&, pf::DrawState&)) {
    // ball picks the 640 × 480 target, alpha blending and the ball scene's background; otherwise
    // 800 × 600, the default draw state and the pipewalk background. The background is drawn once,
    // outside the timing.
    benchmark::RegisterBenchmark(name, [ball, draw](benchmark::State& state) {
        pf::Surface target(ball ? 640 : 800, ball ? 480 : 600, pf::Argb(255, 0, 0, 0));
        pf::DrawState drawState;
        if (ball) drawState.blend = pf::Blend::Alpha;
        pf::DrawImageOn(target, drawState, ball ? Balls().background : *Pipewalk().background, 0,
                        0);
        for (auto _ : state) {
            // A fresh copy each iteration, so a layer that sets scale, rotation or colour on its
            // state starts from the same state every time.
            pf::DrawState st = drawState;
            draw(target, st);
            benchmark::DoNotOptimize(target.pixels.data());
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMicrosecond);
}

void Report(const char* frame, const bench::FrameDiff& d) {
    std::printf(
        "%s frame, ours vs pixman: %ld pixels differ, by at most %d per channel (%ld by more "
        "than 2)\n",
        frame, d.pixels, d.maxChannel, d.beyond2);
}

// How far ours and pixman are apart on each frame, before any timing.
void PrintAgreement() {
    pf::Surface ours(800, 600), theirs(800, 600);
    // Both renderers draw the same scene into untimed surfaces; Compare counts differing pixels
    // and the largest per-channel gap.
    bench::DrawPipewalkOurs(ours, Pipewalk());
    bench::PixmanScene(Pipewalk()).Draw(theirs);
    bench::FrameDiff d = bench::Compare(ours, theirs);
    Report("pipewalk", d);
    pf::Surface oursBall(640, 480), theirsBall(640, 480);
    bench::DrawBallOurs(oursBall, Balls());
    bench::PixmanScene(Balls()).Draw(theirsBall);
    d = bench::Compare(oursBall, theirsBall);
    Report("ball", d);
    pf::Surface oursGame(640, 480), theirsGame(640, 480);
    Ballshoot().Draw(oursGame);
    // The stage is put back after this untimed draw, before the pixman scene is taken from Drawn
    // and before any timed frame.
    Ballshoot().Reset();
    bench::PixmanScene(Ballshoot().Drawn()).Draw(theirsGame);
    d = bench::Compare(oursGame, theirsGame);
    Report("ballshoot", d);
}

// ballshoot's frame by the game's own code; the stage is put back between
// frames, outside the timing.
void BM_BallshootFrame(benchmark::State& state) {
    bench::BallshootFrame& game = Ballshoot();
    pf::Surface target(640, 480, 0);
    for (auto _ : state) {
        // Reset is kept out of the measured time, so only Draw is timed.
        state.PauseTiming();
        game.Reset();
        state.ResumeTiming();
        game.Draw(target);
        benchmark::DoNotOptimize(target.pixels.data());
        benchmark::ClobberMemory();
    }
}

// --- the level bake and collision -------------------------------------------

// The game's loading step on the scripted system, in the game's folder.
class LoadedPipewalk {
  public:
    // previous_ is set in the initialiser list, before the working folder changes, so the
    // destructor can go back to it. The scripted system is set up before the Platform that is
    // built on it, and the window must be open before TGame::Init loads the game.
    LoadedPipewalk() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(bench::PipewalkProgramDir());
        system_.keepPictures = false;
        platform_ = std::make_unique<pf::Platform>(system_);
        pf::InitFacilities();
        if (!pf::OpenWindow(800, 600, 0, 60, 0)) pf::Stop(pf::LastError());
        pipewalk::ResetState();
        pipewalk::TGame::Init();
    }
    // The platform is torn down before the folder is restored; the error_code overload keeps a
    // failure to restore from throwing out of the destructor.
    ~LoadedPipewalk() {
        pipewalk::ResetState();
        platform_.reset();
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

  private:
    std::filesystem::path previous_;
    pf::ScriptedSystem system_;
    std::unique_ptr<pf::Platform> platform_;
};

void BM_Bake(benchmark::State& state) {
    // Loading happens in the constructor, outside the timed loop; only TMap::Create is measured.
    LoadedPipewalk game;
    for (auto _ : state) pipewalk::TMap::Create();
}

void BM_BakeTilesOnly(benchmark::State& state) {
    LoadedPipewalk game;
    // The screen is cleared each time, so every iteration draws the tiles onto the same empty
    // screen; with grab_only this splits the bake's cost in two.
    for (auto _ : state) {
        pf::ClearScreen();
        pipewalk::TMap::Draw();
    }
}

void BM_BakeGrabOnly(benchmark::State& state) {
    LoadedPipewalk game;
    // Tiles are drawn once first, so every grab copies a drawn level; 200 is the level's left
    // edge, as where part/pipewalk/level draws it.
    pipewalk::TMap::Draw();
    for (auto _ : state) pf::GrabImage(*pipewalk::mapImage, 200, 0, 0);
}

void BM_CollideProbe(benchmark::State& state) {
    LoadedPipewalk game;
    const pf::DrawState drawState;
    // The figure's ground test standing on the top row of pipes, and one in the air.
    const float y = state.range(0) ? 60.0f : 30.0f;
    bool hit = false;
    for (auto _ : state) {
        hit = pf::ImagesCollideWith(drawState, *pipewalk::probeImage, 230.0f, y, 0,
                                    *pipewalk::mapImage, 200.0f, 0.0f, 0);
        benchmark::DoNotOptimize(hit);
    }
    // The label shows the last result, so a run shows whether each case really hit or missed.
    state.SetLabel(hit ? "hit" : "miss");
}

void BM_CollideRotatedBalls(benchmark::State& state) {
    const bench::BallScene& scene = Balls();
    pf::DrawState drawState;
    // The one state, with its 30° turn, is used for both pictures.
    drawState.rotation = 30;
    // Solid discs of radius 22.5: 40 apart they overlap; 50 apart the boxes overlap but
    // the discs do not, so every shared pixel is tested.
    const float distance = state.range(0) ? 40.0f : 50.0f;
    bool hit = false;
    for (auto _ : state) {
        hit = pf::ImagesCollideWith(drawState, scene.ball, 100.0f, 100.0f, 0, scene.ball,
                                    100.0f + distance, 103.0f, 0);
        benchmark::DoNotOptimize(hit);
    }
    state.SetLabel(hit ? "hit" : "miss");
}

// --- presenting -------------------------------------------------------------------

// Shows one 800 × 600 frame per iteration through SdlSystem::Present, as
// the platform does: `inPlace` drawn in the window's own frame memory (the
// back buffer lives there), else copied in from a frame of its own (and
// through SDL's window surface where the server has no shared memory).
void BM_Present(benchmark::State& state, bool inPlace) {
    pf::SdlSystem system;
    std::string error;
    // With no display or no window the benchmark is skipped with a reason, rather than failing the
    // run.
    if (!system.Init(error)) {
        state.SkipWithError(("skipped, no display: " + error).c_str());
        return;
    }
    pf::WindowRequest request;
    request.width = 800;
    request.height = 600;
    request.title = "present benchmark";
    if (!system.OpenWindow(request, error)) {
        state.SkipWithError(("skipped, no window: " + error).c_str());
        return;
    }
    pf::Surface frame(800, 600, pf::Argb(255, 40, 90, 160));
    const std::uint32_t* pixels = frame.pixels.data();
    // The frame is copied into the window's own memory once, before timing, and each present then
    // reads from it.
    if (inPlace) {
        std::uint32_t* own = system.WindowPixels();
        if (own == nullptr) {
            state.SkipWithError("skipped, the window has no frame memory of its own");
            return;
        }
        std::copy(frame.pixels.begin(), frame.pixels.end(), own);
        pixels = own;
    }
    pf::SysEvent event;
    // Events are drained after every present, so the window keeps being serviced while the loop
    // runs.
    for (auto _ : state) {
        system.Present(pixels, 800, 600);
        while (system.Poll(event)) {
        }
    }
}

// The conversion inside the present alone: from the back buffer's ARGB8888 to
// the X11 window surface's XRGB8888 (SDL's RGB888), and a same-format copy of
// the same bytes (what telling SDL that the alpha byte is padding would give).
void BM_Convert(benchmark::State& state, bool sameFormat) {
    pf::Surface from(800, 600, pf::Argb(255, 40, 90, 160)), to(800, 600);
    // With sameFormat the source is tagged RGB888 like the destination, so SDL only copies;
    // otherwise it converts from ARGB8888. Rows are 800 × 4 bytes in both surfaces.
    const Uint32 source = sameFormat ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    for (auto _ : state) {
        SDL_ConvertPixels(800, 600, source, from.pixels.data(), 800 * 4, SDL_PIXELFORMAT_RGB888,
                          to.pixels.data(), 800 * 4);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The agreement report runs before any benchmark is registered; a StopError while building
        // or drawing the scenes ends the program with status 1 before any timing.
        PrintAgreement();
    } catch (const pf::StopError& stop) {
        std::fprintf(stderr, "bench_frames: %s\n", stop.what());
        return 1;
    }

    RegisterFrame("frame/pipewalk/ours", 800, 600,
                  [](pf::Surface& t) { bench::DrawPipewalkOurs(t, Pipewalk()); });
    // Static, so the captureless lambda can reach it and it lives until RunBenchmarks has
    // finished; its setup is paid once, here.
    static bench::PixmanScene pixmanPipewalk(Pipewalk());
    RegisterFrame("frame/pipewalk/pixman", 800, 600,
                  [](pf::Surface& t) { pixmanPipewalk.Draw(t); });
    // The floor scene is built from the size alone, the layers scene from the pipewalk scene.
    static bench::FloorScene floorPipewalk(800, 600), layersPipewalk(Pipewalk());
    RegisterFrame("frame/pipewalk/floor", 800, 600, [](pf::Surface& t) { floorPipewalk.Draw(t); });
    RegisterFrame("frame/pipewalk/layers", 800, 600,
                  [](pf::Surface& t) { layersPipewalk.Draw(t); });

    RegisterFrame("frame/ball/ours", 640, 480,
                  [](pf::Surface& t) { bench::DrawBallOurs(t, Balls()); });
    static bench::PixmanScene pixmanBall(Balls());
    RegisterFrame("frame/ball/pixman", 640, 480, [](pf::Surface& t) { pixmanBall.Draw(t); });
    static bench::FloorScene floorBall(640, 480), layersBall(Balls());
    RegisterFrame("frame/ball/floor", 640, 480, [](pf::Surface& t) { floorBall.Draw(t); });
    RegisterFrame("frame/ball/layers", 640, 480, [](pf::Surface& t) { layersBall.Draw(t); });

    // Registered directly rather than through RegisterFrame, because this frame must reset the
    // stage between iterations.
    benchmark::RegisterBenchmark("frame/ballshoot/ours", BM_BallshootFrame)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->DisplayAggregatesOnly(true);
    static bench::PixmanScene pixmanBallshoot(Ballshoot().Drawn());
    RegisterFrame("frame/ballshoot/pixman", 640, 480,
                  [](pf::Surface& t) { pixmanBallshoot.Draw(t); });
    static bench::FloorScene layersBallshoot(Ballshoot().Drawn());
    RegisterFrame("frame/ballshoot/floor", 640, 480, [](pf::Surface& t) { floorBall.Draw(t); });
    RegisterFrame("frame/ballshoot/layers", 640, 480,
                  [](pf::Surface& t) { layersBallshoot.Draw(t); });

    // An exact opaque picture draw against a memcpy of the same rows.
    RegisterFrame("copy/background/ours", 800, 600, [](pf::Surface& t) {
        pf::DrawImageOn(t, pf::DrawState{}, *Pipewalk().background, 0, 0);
    });
    RegisterFrame("copy/background/floor", 800, 600, [](pf::Surface& t) {
        // std::as_const reads the first frame through const access, so the frames are not changed
        // by the read.
        const pf::Surface& from = std::as_const(Pipewalk().background->frames)[0];
        for (int y = 0; y < 600; ++y) {
            std::memcpy(t.Row(y), from.Row(y), sizeof(std::uint32_t) * 800);
        }
    });

    // Where the ball frame's time goes, layer by layer (ours).
    RegisterPart("part/ball/clear", true,
                 [](pf::Surface& t, pf::DrawState& st) { pf::ClearOn(t, st); });
    RegisterPart("part/ball/background", true, [](pf::Surface& t, pf::DrawState& st) {
        pf::DrawImageOn(t, st, Balls().background, 0, 0);
    });
    RegisterPart("part/ball/balls", true, [](pf::Surface& t, pf::DrawState& st) {
        // Each ball sets its own scale and rotation on the shared state before it is drawn.
        for (const bench::BallScene::Ball& b : Balls().balls) {
            st.scaleX = st.scaleY = b.scale;
            st.rotation = b.rotation;
            pf::DrawImageOn(t, st, Balls().ball, b.x, b.y);
        }
    });
    RegisterPart("part/ball/shots_player", true, [](pf::Surface& t, pf::DrawState& st) {
        for (const bench::BallScene::Spot& at : Balls().shots)
            pf::DrawImageOn(t, st, Balls().shot, at.x, at.y);
        pf::DrawImageOn(t, st, Balls().player, Balls().playerAt.x, Balls().playerAt.y);
    });
    RegisterPart("part/ball/text", true, [](pf::Surface& t, pf::DrawState& st) {
        pf::DrawTextOn(t, st, Balls().text, Balls().textAt.x, Balls().textAt.y);
    });

    // And the pipewalk frame's.
    RegisterPart("part/pipewalk/clear", false,
                 [](pf::Surface& t, pf::DrawState& st) { pf::ClearOn(t, st); });
    RegisterPart("part/pipewalk/background", false, [](pf::Surface& t, pf::DrawState& st) {
        pf::DrawImageOn(t, st, *Pipewalk().background, 0, 0);
    });
    RegisterPart("part/pipewalk/level", false, [](pf::Surface& t, pf::DrawState& st) {
        pf::DrawImageOn(t, st, *Pipewalk().level, 200, 0);
    });
    RegisterPart("part/pipewalk/figure", false, [](pf::Surface& t, pf::DrawState& st) {
        // A scaleX of -1 draws the figure mirrored across its vertical axis.
        st.scaleX = -1;
        pf::DrawImageOn(t, st, *Pipewalk().figure, Pipewalk().figureX, Pipewalk().figureY,
                        Pipewalk().figureFrame);
    });
    RegisterPart("part/pipewalk/panel", false, [](pf::Surface& t, pf::DrawState& st) {
        // Red, green and blue set to 0 fill the 200 px panel left of the level in black.
        st.red = st.green = st.blue = 0;
        pf::FillRectOn(t, st, 0, 0, 200, 600);
    });

    benchmark::RegisterBenchmark("bake/create", BM_Bake)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bake/tiles_only", BM_BakeTilesOnly)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bake/grab_only", BM_BakeGrabOnly)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("collide/probe_on_level", BM_CollideProbe)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("collide/rotated_balls", BM_CollideRotatedBalls)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond);
    // Presenting is timed by the wall clock, with CPU time measured across the whole process as
    // well as this thread.
    benchmark::RegisterBenchmark("present/800x600/copied",
                                 [](benchmark::State& s) { BM_Present(s, false); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("present/800x600/in_place",
                                 [](benchmark::State& s) { BM_Present(s, true); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("present/convert/argb8888_to_rgb888", [](benchmark::State& s) {
        BM_Convert(s, false);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("present/convert/rgb888_to_rgb888", [](benchmark::State& s) {
        BM_Convert(s, true);
    })->Unit(benchmark::kMicrosecond);

    // Hands argc and argv to the shared runner in bench/report.h; its result becomes the exit
    // status.
    return bench::RunBenchmarks(argc, argv);
}
