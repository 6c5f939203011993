/*
 * Each helper resets ballshoot's global state when made and when destroyed, so a test neither
 * inherits nor leaves game state; BallshootGame also runs start-up and records key queries.
 */
#include "tests/support/ballshoot_run.h"

#include "ballshoot/game_loop.h"
#include "ballshoot/globals.h"
#include "ballshoot/main_body.h"
#include "ballshoot/startup.h"
#include "platform/startup.h"

namespace testing_support {

BallshootRun::BallshootRun() {
    ballshoot::ResetState();
}

BallshootRun::~BallshootRun() {
    ballshoot::ResetState();
}

int BallshootRun::Run() {
    return RunBody("ballshoot", ballshoot::MainBody);
}

BallshootGame::BallshootGame() {
    ballshoot::ResetState();
    ballshoot::StartUp();
    headless.platform->onKeyQuery = [this](int key) {
        // n is the query's index before the push, so the first query is 0.
        int n = static_cast<int>(queries.size());
        queries.push_back(key);
        if (onQuery) onQuery(n, key);
    };
}

BallshootGame::~BallshootGame() {
    ballshoot::ResetState();
}

bool BallshootGame::Frame() {
    try {
        // Ending the program surfaces as EndRequest, caught here to return false.
        ballshoot::Frame();
    } catch (const pf::EndRequest&) {
        return false;
    }
    return true;
}

}  // namespace testing_support
