// One whole run of ballshoot's main body on a fresh scripted system, over the
// synthetic files of BallshootFixture.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/system.h"
#include "platform/system_scripted.h"
#include "tests/support/ballshoot_fixture.h"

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

}  // namespace testing_support
