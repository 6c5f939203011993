// One whole run of ballshoot's main body on a fresh scripted system, over the
// synthetic files of BallshootFixture.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/system.h"
#include "platform/system_scripted.h"
#include "tests/support/ballshoot_fixture.h"
#include "tests/support/headless.h"

namespace testing_support {

struct BallshootRun {
    BallshootFixture fixture;
    pf::ScriptedSystem system;
    std::vector<int> queries;  // key codes asked, in order
    // Events made pending at the start of key query number n (0 for the first),
    // before that query handles its messages.
    std::map<int, std::vector<pf::SysEvent>> atQuery;
    // Called at the start of every key query with its number and key, after atQuery.
    std::function<void(int, int)> onQuery;
    int status = -1;

    BallshootRun();
    ~BallshootRun();

    void PressAt(int query, int key) {
        atQuery[query].push_back({pf::SysEvent::Kind::KeyDown, key});
    }
    void ReleaseAt(int query, int key) {
        atQuery[query].push_back({pf::SysEvent::Kind::KeyUp, key});
    }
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
