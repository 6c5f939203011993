#include "bench/report.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace bench {

namespace {

double ToMicroseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return value / 1e3;
        case benchmark::kMicrosecond:
            return value;
        case benchmark::kMillisecond:
            return value * 1e3;
        case benchmark::kSecond:
            return value * 1e6;
    }
    return value;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!single && !median) continue;
        Figures& f = figures_[run.run_name.function_name];
        f.realUs = ToMicroseconds(run.GetAdjustedRealTime(), run.time_unit);
        f.cpuUs = ToMicroseconds(run.GetAdjustedCPUTime(), run.time_unit);
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, ours] : figures_) {
        if (!EndsWith(name, "/ours")) continue;
        const std::string stem = name.substr(0, name.size() - 5);
        auto pixman = figures_.find(stem + "/pixman");
        auto floor = figures_.find(stem + "/floor");
        if (!header) {
            std::printf("\nMedians (real time) on %s\n", MachineDescription().c_str());
            std::printf("%-28s %10s %10s %10s %12s %12s\n", "workload", "ours µs", "pixman µs",
                        "floor µs", "ours/pixman", "ours/floor");
            header = true;
        }
        std::printf("%-28s %10.1f", stem.c_str(), ours.realUs);
        if (pixman != figures_.end()) {
            std::printf(" %10.1f", pixman->second.realUs);
        } else {
            std::printf(" %10s", "-");
        }
        if (floor != figures_.end()) {
            std::printf(" %10.1f", floor->second.realUs);
        } else {
            std::printf(" %10s", "-");
        }
        if (pixman != figures_.end()) {
            std::printf(" %12.2f", ours.realUs / pixman->second.realUs);
        } else {
            std::printf(" %12s", "-");
        }
        if (floor != figures_.end()) {
            std::printf(" %12.2f", ours.realUs / floor->second.realUs);
        } else {
            std::printf(" %12s", "-");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

std::string MachineDescription() {
    std::string model = "unknown CPU";
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) model = line.substr(colon + 2);
            break;
        }
    }
    return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " × " + model;
}

int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
