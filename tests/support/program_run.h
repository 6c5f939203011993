// One whole run of a game's main body through pf::RunProgram on a fresh
// scripted system, with its key queries counted and scripted.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/system_scripted.h"

namespace testing_support {

struct ProgramRun {
    pf::ScriptedSystem system;
    std::vector<int> queries;  // key codes asked, in order
    // Events made pending at the start of key query number n (0 for the first),
    // before that query handles its messages.
    std::map<int, std::vector<pf::SysEvent>> atQuery;
    // Called at the start of every key query with its number and key, after atQuery.
    std::function<void(int, int)> onQuery;
    int status = -1;

    void PressAt(int query, int key) {
        atQuery[query].push_back({pf::SysEvent::Kind::KeyDown, key});
    }
    void ReleaseAt(int query, int key) {
        atQuery[query].push_back({pf::SysEvent::Kind::KeyUp, key});
    }
    // Runs `mainBody` as `program` to its end; returns the exit status.
    int RunBody(const std::string& program, const std::function<int()>& mainBody);
};

}  // namespace testing_support
