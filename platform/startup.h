// Program start-up: the folder of the program becomes the current directory,
// the application title is set, the main body runs once, and at the end the
// window closes.
#pragma once

#include <functional>
#include <string>

#include "platform/system.h"
#include "platform/window.h"

namespace pf {

// The folder part of `programPath`: up to its last '/' or '\'; a root keeps its
// separator ("/" for "/game", "C:\" for "C:\game"). Empty when there is none.
std::string ProgramFolder(const std::string& programPath);

// Changes to the folder of the running program (from /proc/self/exe); failure is ignored.
void EnterProgramFolder();

// Ends the program from anywhere inside its main body with exit status 0; the
// start-up closes the window and stops the sound on the way out.
[[noreturn]] void EndProgram();

// Thrown by EndProgram(); caught by RunProgram (tests may catch it too).
struct EndRequest {};

// Runs `mainBody` once on a platform over `system` with the window style `style`.
// Returns the exit status: 0 at the regular end or after EndProgram(), 1 after
// an orderly stop (its message on stderr, prefixed by `program`). The event
// trace goes to the file that GAMES_TRACE names, if any (platform/trace.h).
int RunProgram(const std::string& program, System& system, const std::function<int()>& mainBody,
               const WindowStyle& style = {});

// The same over the real system, after entering the program's folder.
int RunProgram(const std::string& program, const std::function<int()>& mainBody,
               const WindowStyle& style = {});

}  // namespace pf
