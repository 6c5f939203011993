/*
 * Checks ProgramFolder on Unix and drive paths, and runs small main bodies through RunProgram over
 * a ScriptedSystem to check the exit status, the message of an orderly stop on stderr and that the
 * window is closed at the end.
 */
#include "platform/startup.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/platform.h"
#include "platform/system_scripted.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// A cut right after a leading '/' or a drive colon keeps the separator; with no separator the
// result is empty.
TEST(Startup, ProgramFolderKeepsARootsSeparator) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/usr/games/pipewalk", "/usr/games"},
        {"/pipewalk", "/"},
        {"C:\\pipewalk.exe", "C:\\"},
        {"C:\\Games\\pw\\pipewalk.exe", "C:\\Games\\pw"},
        {"D:/x/y.exe", "D:/x"},
        {"pipewalk", ""},
        {"a/b\\c", "a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::ProgramFolder(c.path), c.folder) << c.path;
}

TEST(Startup, RegularEndIsStatusZeroAndTheWindowCloses) {
    pf::ScriptedSystem system;
    std::string title;
    int status = pf::RunProgram("game", system, [&] {
        pf::InitFacilities();
        EXPECT_TRUE(pf::OpenWindow(40, 30));
        title = system.window.title;
        return 0;
    });
    EXPECT_EQ(status, 0);
    // RunProgram sets the title on the platform, and OpenWindow hands it to the system.
    EXPECT_EQ(title, "Korvane Application");
    EXPECT_FALSE(system.windowOpen);
}

TEST(Startup, OrderlyStopPrintsTheMessageAndReturnsOne) {
    pf::ScriptedSystem system;
    testing::internal::CaptureStderr();
    int status = pf::RunProgram("game", system, [&]() -> int {
        pf::InitFacilities();
        EXPECT_TRUE(pf::OpenWindow(40, 30));
        // The lambda states its int return type because it has no return: Stop ends it, and
        // RunProgram prints "game: " before the message.
        pf::Stop("cannot load \"img/x.png\": no such file");
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "game: cannot load \"img/x.png\": no such file\n");
    EXPECT_FALSE(system.windowOpen);
}

TEST(Startup, WindowDestroyedFromOutsideIsAnOrderlyStop) {
    pf::ScriptedSystem system;
    // Scheduled 100 ms ahead on the virtual clock, so the endless timer wait below reaches it and
    // Dispatch turns it into an orderly stop.
    system.PushAt(system.now + 100, {pf::SysEvent::Kind::WindowGone});
    testing::internal::CaptureStderr();
    int status = pf::RunProgram("game", system, [&]() -> int {
        pf::InitFacilities();
        EXPECT_TRUE(pf::OpenWindow(40, 30));
        pf::TimerRef timer = pf::CreateTimer(30.0f);
        for (;;) pf::WaitTimer(*timer);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "game: the window was destroyed from outside\n");
    EXPECT_FALSE(system.windowOpen);
}

TEST(Startup, NoDisplayIsAnOrderlyStop) {
    pf::ScriptedSystem system;
    // Init then fails with a "no display" reason, which InitFacilities hands to Stop, so the body
    // never runs past it.
    system.failInit = true;
    testing::internal::CaptureStderr();
    int status = pf::RunProgram("game", system, [] {
        pf::InitFacilities();
        ADD_FAILURE() << "ran on without a display";
        return 0;
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
}

}  // namespace
