// Frame pacing over the real clock: the platform's timer wait and its present
// with sync -1 (the soft limiter) on SdlSystem, for a few seconds each.
//
//   pacing/pipewalk_30hz   pipewalk's loop: present, wait for the 30 Hz timer, draw
//   pacing/timer_60hz      a 60 Hz timer loop: wait, draw, present (the limiter paces it)
//
// "null" presents hand nothing to SDL (the system's Present only notes the
// time); "sdl" ones also show the frame in the window. Needs a display (Xvfb
// will do); skipped with a message otherwise.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/report.h"
#include "bench/scenes.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "platform/system_sdl.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 5;
constexpr std::size_t kWarmUp = 3;  // presents left out of the figures

// Clock, timers and events from SDL; Present notes when it was called and
// shows the frame only when asked to.
class TimedPresentSystem : public pf::SdlSystem {
  public:
    explicit TimedPresentSystem(bool show) : show_(show) {}
    void Present(const std::uint32_t* pixels, int width, int height) override {
        if (show_) pf::SdlSystem::Present(pixels, width, height);
        presents.push_back(Clock::now());
    }
    std::vector<Clock::time_point> presents;

  private:
    bool show_;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

enum class Loop { Pipewalk30, Timer60 };

void BM_Pacing(benchmark::State& state, Loop loop, bool show) {
    for (auto _ : state) {
        TimedPresentSystem system(show);
        std::string error;
        if (!system.Init(error)) {
            state.SkipWithError(("skipped, no display: " + error).c_str());
            return;
        }
        static const bench::PipewalkScene pipewalkScene = bench::MakePipewalkScene();
        static const bench::BallScene ballScene = bench::MakeBallScene();
        pf::Platform platform(system);
        pf::InitFacilities();
        const bool pipewalk = loop == Loop::Pipewalk30;
        pf::TimerRef timer = pf::CreateTimer(pipewalk ? 30.0f : 60.0f);
        const int width = pipewalk ? 800 : 640, height = pipewalk ? 600 : 480;
        if (!timer || !pf::OpenWindow(width, height, 0, 60, 0)) {
            state.SkipWithError(("skipped: " + pf::LastError()).c_str());
            return;
        }
        const int passes = (pipewalk ? 30 : 60) * kSeconds;
        system.presents.clear();
        const double cpu0 = CpuSeconds();
        const Clock::time_point start = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            if (pipewalk) {
                pf::Present(-1);
                pf::WaitTimer(*timer);
                bench::DrawPipewalkOurs(pf::Screen().back, pipewalkScene);
            } else {
                pf::WaitTimer(*timer);
                bench::DrawBallOurs(pf::Screen().back, ballScene);
                pf::Present(-1);
            }
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds() - cpu0;
        state.SetIterationTime(wall);

        // The first passes find ticks that came while the window opened still
        // queued and return at once; the steady state starts after them.
        std::vector<double> gaps;
        for (std::size_t k = kWarmUp + 1; k < system.presents.size(); ++k) {
            gaps.push_back(std::chrono::duration<double, std::milli>(system.presents[k] -
                                                                     system.presents[k - 1])
                               .count());
        }
        if (gaps.empty()) {
            state.SkipWithError("no presents");
            return;
        }
        double sum = 0;
        for (double g : gaps) sum += g;
        std::vector<double> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
        };
        state.counters["mean_ms"] = sum / gaps.size();
        state.counters["median_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = sorted.back();
        state.counters["passes_per_s"] = passes / wall;
        state.counters["cpu_%"] = 100 * cpu / wall;
    }
}

}  // namespace

int main(int argc, char** argv) {
    struct Case {
        const char* name;
        Loop loop;
        bool show;
    } cases[] = {
        {"pacing/pipewalk_30hz/null", Loop::Pipewalk30, false},
        {"pacing/pipewalk_30hz/sdl", Loop::Pipewalk30, true},
        {"pacing/timer_60hz/null", Loop::Timer60, false},
        {"pacing/timer_60hz/sdl", Loop::Timer60, true},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(c.name,
                                     [c](benchmark::State& s) { BM_Pacing(s, c.loop, c.show); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    return bench::RunBenchmarks(argc, argv);
}
