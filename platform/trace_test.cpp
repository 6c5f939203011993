/*
 * Checks the event trace on a headless platform over a scripted system, reading the file back
 * after the code has run. Opening a window presents twice, so each expected trace begins with the
 * open line and presents 1 and 2. Stops are counted through a replaced stop action instead of
 * SIGSTOP.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "platform/system_scripted.h"
#include "platform/window.h"
#include "tests/support/headless.h"
#include "tests/support/scratch.h"

namespace {

using Kind = pf::SysEvent::Kind;

// Reads the file whole, one string per line without its newline; a file that cannot be read gives
// an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST(Trace, OneLinePerHandledEventAndPresent) {
    testing_support::TempDir dir;
    testing_support::Headless headless;
    headless.platform->trace.Open(dir.Path("trace").c_str());
    ASSERT_TRUE(headless.platform->trace.On());
    ASSERT_TRUE(pf::OpenWindow(40, 30));
    pf::ScriptedSystem& system = headless.system;
    system.Push({Kind::FocusGained});
    system.Push({Kind::KeyDown, pf::vk::kRight});
    system.Push({Kind::KeyDown, pf::vk::kRight, true});
    // The timer tick and the Other event are handled but write no line, so the expected trace goes
    // from the repeat straight to the close request.
    system.Push({Kind::TimerTick, 0, false, 0});
    system.Push({Kind::Other});
    system.Push({Kind::CloseRequest});
    system.Push({Kind::KeyUp, pf::vk::kRight});
    system.Push({Kind::FocusLost});
    headless.platform->PumpMessages();
    pf::Present(0);
    EXPECT_EQ(Lines(dir.Path("trace")),
              (std::vector<std::string>{"open 40x30", "present 1", "present 2", "focus in",
                                        "key down 39", "key down 39 repeat", "close request",
                                        "key up 39", "focus out", "present 3"}));
}

// A path that cannot be traced to leaves the trace off; the program runs on
// exactly as without one.
TEST(Trace, UnusablePathIsSilentlyOff) {
    testing_support::TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // None of these is a regular file that can be opened: an empty path, a file in a missing
    // folder, the folder itself and a FIFO.
    const std::string paths[] = {"", dir.Path("missing/trace"), dir.root, fifo};
    for (const std::string& path : paths) {
        testing_support::Headless headless;
        headless.platform->trace.Open(path.c_str());
        EXPECT_FALSE(headless.platform->trace.On()) << path;
        ASSERT_TRUE(pf::OpenWindow(40, 30));
        headless.system.PressKey(pf::vk::kLeft);
        EXPECT_TRUE(pf::KeyDown(pf::vk::kLeft)) << path;
        pf::Present(0);
        // Three: the two black presents of opening plus Present(0), the same as with no trace.
        EXPECT_EQ(headless.system.presents.size(), 3u) << path;
    }
}

TEST(Trace, StartUpTracesToTheFileTheEnvironmentNames) {
    testing_support::TempDir dir;
    const std::string path = dir.Path("trace");
    ASSERT_EQ(setenv(pf::kTraceVariable, path.c_str(), 1), 0);
    pf::ScriptedSystem system;
    const int status = pf::RunProgram("game", system, [] {
        pf::InitFacilities();
        EXPECT_TRUE(pf::OpenWindow(20, 10));
        pf::Present(0);
        return 0;
    });
    // Unset at once so that later tests in this process run untraced.
    unsetenv(pf::kTraceVariable);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lines(path),
              (std::vector<std::string>{"open 20x10", "present 1", "present 2", "present 3"}));
}

// Stops come after the N-th present that follows the K-th line of their
// text, once each; entries that do not parse stop nothing.
int stopsMade = 0;
void CountStop() {
    ++stopsMade;
}

TEST(Trace, StopsAtTheFramesItWasGiven) {
    testing_support::TempDir dir;
    testing_support::Headless headless;
    pf::Trace& trace = headless.platform->trace;
    trace.Open(dir.Path("trace").c_str());
    trace.SetStops(
        "key down 39@2+2;present 1@1+0;key down 39@2+1;junk;key up 39@0+1;@1+1;"
        "key down 39@x+1;focus in@1+");
    // Counts instead of stopping the test process.
    trace.SetStopAction(CountStop);
    stopsMade = 0;
    ASSERT_TRUE(pf::OpenWindow(40, 30));  // presents 1 and 2
    // The entry present 1@1+0 is due right after the line present 1, which OpenWindow writes.
    EXPECT_EQ(stopsMade, 1);
    pf::ScriptedSystem& system = headless.system;
    const int expected[] = {1, 2, 3, 3, 3, 3};  // after presents 3 to 8
    // Round 0 writes the first key down 39 and makes nothing due at present 3. Round 1 writes the
    // second, anchoring key down 39@2+1 and @2+2: present 4 makes the first due, present 5 the
    // second. Later presents add nothing, since each entry stops once and junk, @0, an empty text,
    // x and a missing N stop nothing.
    for (int round = 0; round < 6; ++round) {
        if (round < 3) {
            system.Push({Kind::KeyDown, pf::vk::kRight});
            system.Push({Kind::KeyUp, pf::vk::kRight});
            system.Push({Kind::FocusGained});
            headless.platform->PumpMessages();
        }
        pf::Present(0);
        EXPECT_EQ(stopsMade, expected[round]) << "after present " << round + 3;
    }
}

}  // namespace
