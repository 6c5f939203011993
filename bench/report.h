// The console report of the benchmarks, followed by the ratios that
// bench/README.md quotes: each "X/ours" against "X/pixman" and "X/floor".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    // Per benchmark: the median real time in µs (the median aggregate when
    // repeated, else the one run), and the median CPU time.
    struct Figures {
        double realUs = 0, cpuUs = 0;
    };
    std::map<std::string, Figures> figures_;
};

// "8 × Intel(R) Xeon(R) ..." from nproc and /proc/cpuinfo.
std::string MachineDescription();

// Runs the registered benchmarks with the ratio report; returns main's status.
int RunBenchmarks(int argc, char** argv);

}  // namespace bench
