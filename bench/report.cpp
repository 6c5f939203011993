/*
 * Prints the usual console report and also records each benchmark's real and CPU time in
 * microseconds, keyed by function name. Finalize then prints one extra table, with one row for
 * every name ending in "/ours", against its "/pixman", "/floor" and "/layers" partners.
 * RunBenchmarks is the entry point that ties the library's setup, this reporter and the run
 * together.
 */
#include "bench/report.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace bench {

namespace {

// Unit names map to factors of a thousand. A unit outside these four returns the value unchanged.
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
        // Keeps either a lone run or a median aggregate. With five repetitions, the five single
        // runs are skipped and only their "median" row is recorded. Rows share a key by function
        // name, so a later row overwrites an earlier one.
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
        // Drops the five characters of "/ours"; for example, "blit/ours" gives the stem "blit".
        const std::string stem = name.substr(0, name.size() - 5);
        auto find = [&](const char* what) {
            auto it = figures_.find(stem + "/" + what);
            // A missing partner reads as 0, and ratio() then prints 0.00 instead of dividing by
            // it.
            return it == figures_.end() ? 0.0 : it->second.realUs;
        };
        const double pixman = find("pixman"), floor = find("floor"), layers = find("layers");
        if (!header) {
            std::printf("\nMedians (real time) on %s\n", MachineDescription().c_str());
            std::printf("%-16s %9s %9s %9s %9s %12s %11s %12s\n", "workload", "ours µs",
                        "pixman µs", "floor µs", "layers µs", "ours/pixman", "ours/floor",
                        "ours/layers");
            header = true;
        }
        auto ratio = [&](double of) { return of > 0 ? ours.realUs / of : 0.0; };
        std::printf("%-16s %9.1f %9.1f %9.1f %9.1f %12.2f %11.2f %12.2f\n", stem.c_str(),
                    ours.realUs, pixman, floor, layers, ratio(pixman), ratio(floor), ratio(layers));
    }
    std::fflush(stdout);
}

std::string MachineDescription() {
    std::string model = "unknown CPU";
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // A prefix test: rfind anchored at 0. Only the first "model name" line is used, and colon
        // + 2 skips the ": " after the key.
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
    // Returns status 1 without running anything when a flag was not consumed by Initialize.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
