/*
 * Runs a game body through pf::RunProgram and hooks every key query to log its key, push the
 * events scheduled for it, then call the test's callback.
 */
#include "tests/support/program_run.h"

#include "platform/platform.h"
#include "platform/startup.h"

namespace testing_support {

int ProgramRun::RunBody(const std::string& program, const std::function<int()>& mainBody) {
    status = pf::RunProgram(program, system, [this, &mainBody] {
        pf::Platform::Current().onKeyQuery = [this](int key) {
            // The query number is the log size before appending, so the first query is 0.
            const int n = static_cast<int>(queries.size());
            queries.push_back(key);
            auto due = atQuery.find(n);
            if (due != atQuery.end())
                for (const pf::SysEvent& event : due->second) system.Push(event);
            if (onQuery) onQuery(n, key);
        };
        return mainBody();
    });
    return status;
}

}  // namespace testing_support
