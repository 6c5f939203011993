#include "tests/support/ballshoot_run.h"

#include "ballshoot/globals.h"
#include "ballshoot/main_body.h"
#include "platform/platform.h"
#include "platform/startup.h"

namespace testing_support {

BallshootRun::BallshootRun() {
    ballshoot::ResetState();
}

BallshootRun::~BallshootRun() {
    ballshoot::ResetState();
}

int BallshootRun::Run() {
    status = pf::RunProgram("ballshoot", system, [this] {
        pf::Platform::Current().onKeyQuery = [this](int key) {
            int n = static_cast<int>(queries.size());
            queries.push_back(key);
            auto due = atQuery.find(n);
            if (due != atQuery.end())
                for (const pf::SysEvent& event : due->second) system.Push(event);
            if (onQuery) onQuery(n, key);
        };
        return ballshoot::MainBody();
    });
    return status;
}

}  // namespace testing_support
