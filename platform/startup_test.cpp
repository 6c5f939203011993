#include "platform/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/error.h"
#include "platform/platform.h"
#include "platform/system_scripted.h"
#include "platform/window.h"

namespace {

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
    EXPECT_EQ(title, "Korvane Application");
    EXPECT_FALSE(system.windowOpen);
}

TEST(Startup, OrderlyStopPrintsTheMessageAndReturnsOne) {
    pf::ScriptedSystem system;
    testing::internal::CaptureStderr();
    int status = pf::RunProgram("game", system, [&]() -> int {
        pf::InitFacilities();
        EXPECT_TRUE(pf::OpenWindow(40, 30));
        pf::Stop("cannot load \"img/x.png\": no such file");
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "game: cannot load \"img/x.png\": no such file\n");
    EXPECT_FALSE(system.windowOpen);
}

TEST(Startup, NoDisplayIsAnOrderlyStop) {
    pf::ScriptedSystem system;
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

TEST(Window, OpeningPlacesClearsAndPresentsBlackTwice) {
    struct Case {
        int deskW, deskH, x, y;
    } cases[] = {{1024, 768, 112, 84},
                 {1280, 1024, 240, 212},
                 {801, 601, 0, 0},
                 {640, 480, -80, -60},
                 {799, 599, -1, -1}};
    for (const Case& c : cases) {
        pf::ScriptedSystem system;
        system.desktopWidth = c.deskW;
        system.desktopHeight = c.deskH;
        pf::Platform platform(system);
        pf::InitFacilities();
        ASSERT_TRUE(pf::OpenWindow(800, 600, 0, 60, 0));
        EXPECT_EQ(system.window.x, c.x) << c.deskW;
        EXPECT_EQ(system.window.y, c.y) << c.deskH;
        EXPECT_EQ(system.window.width, 800);
        ASSERT_EQ(system.presents.size(), 2u);
        for (const auto& frame : system.presents) {
            for (std::uint32_t p : frame.picture.pixels) ASSERT_EQ(pf::RgbOf(p), 0u);
        }
        EXPECT_TRUE(system.sleeps.empty());  // no pacing on opening
        const pf::DrawState& s = pf::Screen().state;
        EXPECT_TRUE(s.White());
        EXPECT_EQ(s.scaleX, 1.0f);
        EXPECT_EQ(s.rotation, 0.0f);
        EXPECT_EQ(s.blend, pf::Blend::Mask);
        EXPECT_FALSE(pf::OpenWindow(800, 600));  // one window per process
    }
}

TEST(Window, FailedOpenGivesAMessage) {
    pf::ScriptedSystem system;
    system.failWindow = true;
    pf::Platform platform(system);
    pf::InitFacilities();
    EXPECT_FALSE(pf::OpenWindow(800, 600));
    EXPECT_NE(pf::LastError().find("cannot open the window"), std::string::npos);
    EXPECT_FALSE(pf::OpenWindow(0, 600));
}

TEST(Window, DisplayKeptAwakeOnlyWhileAnAskingWindowHasTheFocus) {
    using Kind = pf::SysEvent::Kind;
    for (bool keepAwake : {true, false}) {
        SCOPED_TRACE(keepAwake ? "asks" : "does not ask");
        pf::ScriptedSystem system;
        pf::WindowStyle style;
        style.keepDisplayAwake = keepAwake;
        pf::RunProgram(
            "game", system,
            [&] {
                pf::InitFacilities();
                system.Push({Kind::FocusGained});  // before the window: nothing to keep awake
                pf::Platform::Current().PumpMessages();
                EXPECT_TRUE(pf::OpenWindow(40, 30));
                for (Kind kind : {Kind::FocusGained, Kind::FocusLost, Kind::FocusGained}) {
                    system.Push({kind});
                    pf::Platform::Current().PumpMessages();
                }
                return 0;
            },
            style);
        EXPECT_FALSE(system.windowOpen);
        // Refused on each focus gain, allowed again on the loss and when the window closes.
        const std::vector<bool> expected =
            keepAwake ? std::vector<bool>{true, false, true, false} : std::vector<bool>{};
        EXPECT_EQ(system.displayAwake, expected);
    }
}

}  // namespace
