#include "platform/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "platform/system_sdl.h"
#include "platform/window.h"

namespace pf {

std::string ProgramFolder(const std::string& programPath) {
    std::size_t cut = programPath.find_last_of("/\\");
    if (cut == std::string::npos) return {};
    // A root keeps its separator: "/" on its own, or a drive root such as "C:\".
    if (cut == 0 || programPath[cut - 1] == ':') return programPath.substr(0, cut + 1);
    return programPath.substr(0, cut);
}

void EnterProgramFolder() {
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return;
    std::string folder = ProgramFolder(std::string(path.data(), static_cast<std::size_t>(length)));
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        // Not fatal: relative paths then resolve against the starting directory.
    }
}

void EndProgram() {
    throw EndRequest{};
}

int RunProgram(const std::string& program, System& system, const std::function<int()>& mainBody,
               const WindowStyle& style) {
    Platform platform(system);
    platform.appTitle = "Korvane Application";
    platform.windowStyle = style;
    platform.trace.Open(std::getenv(kTraceVariable));
    platform.trace.SetStops(std::getenv(kTraceStopVariable));
    int status = 0;
    try {
        // The only call of the main body: one run per process.
        mainBody();
    } catch (const EndRequest&) {
        status = 0;
    } catch (const StopError& stop) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), stop.what());
        std::fflush(stderr);
        status = 1;
    }
    // The sound stops first: the game's sounds may outlive this (globals), the mixer may not.
    StopSoundOutput();
    CloseWindow();
    return status;
}

int RunProgram(const std::string& program, const std::function<int()>& mainBody,
               const WindowStyle& style) {
    EnterProgramFolder();
    SdlSystem system;
    return RunProgram(program, system, mainBody, style);
}

}  // namespace pf
