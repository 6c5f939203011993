// One whole run of ballshoot's main body on a fresh scripted system, over the
// synthetic files of BallshootFixture.
#pragma once

#include <functional>
#include <vector>

#include "platform/system_scripted.h"
#include "tests/support/ballshoot_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/program_run.h"

namespace testing_support {

struct BallshootRun : ProgramRun {
    BallshootFixture fixture;

    BallshootRun();
    ~BallshootRun();

    // Runs the main body to its end; returns the exit status.
    int Run();
};

// The game after start-up on a headless platform, for tests that drive single
// frames or rules: the window is open, every picture, sound and the first ball
// exist, and nothing has been asked of the keys.
struct BallshootGame {
    BallshootFixture fixture;
    Headless headless;
    std::vector<int> queries;  // key codes asked, in order
    // Called at the start of every key query with its number (counted from the
    // end of start-up) and key, before the query handles the pending messages.
    std::function<void(int, int)> onQuery;

    BallshootGame();
    ~BallshootGame();

    pf::ScriptedSystem& System() { return headless.system; }
    void Press(int key) { headless.system.PressKey(key); }
    void Release(int key) { headless.system.ReleaseKey(key); }
    // Runs one whole frame; false when it ended the program.
    bool Frame();
    // The picture of the last present.
    const pf::Surface& Shown() const { return headless.system.presents.back().picture; }
};

}  // namespace testing_support
