// One whole run of pipewalk's main body on a fresh scripted system, over the
// synthetic pictures of PipewalkFixture.
#pragma once

#include "tests/support/pipewalk_fixture.h"
#include "tests/support/program_run.h"

namespace testing_support {

struct PipewalkRun : ProgramRun {
    PipewalkFixture fixture;

    PipewalkRun();
    ~PipewalkRun();

    // Runs the main body to its end; returns the exit status.
    int Run();
    // Presses (and maybe releases) Escape right after present number `index`.
    void EscapeAfterPresent(int index, bool release = false);
};

}  // namespace testing_support
