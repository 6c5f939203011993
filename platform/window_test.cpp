// The window: opening, placement, the refused requests.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/error.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "platform/system_scripted.h"

namespace {

TEST(Window, OpeningPlacesClearsAndPresentsBlackTwice) {
    // OpenWindow centres by default: 1024 x 768 gives 512 − 400 = 112 and 384 − 300 = 84; 801 x
    // 601 truncates to 400 − 400 and 300 − 300, zero; 799 x 599 gives −1, kept negative. An
    // unknown desktop is taken as the window's own size, putting it at (0, 0).
    struct Case {
        int deskW, deskH, x, y;
        bool known = true;  // false: the system cannot tell the desktop's size
    } cases[] = {{1024, 768, 112, 84}, {1280, 1024, 240, 212},
                 {801, 601, 0, 0},     {640, 480, -80, -60},
                 {799, 599, -1, -1},   {0, 0, 0, 0, false}};  // unknown: at the corner
    for (const Case& c : cases) {
        pf::ScriptedSystem system;
        system.desktopWidth = c.deskW;
        system.desktopHeight = c.deskH;
        system.desktopKnown = c.known;
        // A fresh system and platform per case, so the one-window rule of the last check does not
        // carry into the next case.
        pf::Platform platform(system);
        pf::InitFacilities();
        ASSERT_TRUE(pf::OpenWindow(800, 600, 0, 60, 0));
        EXPECT_EQ(system.window.x, c.x) << c.deskW;
        EXPECT_EQ(system.window.y, c.y) << c.deskH;
        EXPECT_EQ(system.window.width, 800);
        // Both from OpenWindow, which shows the black back buffer twice before the game draws.
        ASSERT_EQ(system.presents.size(), 2u);
        for (const auto& frame : system.presents) {
            // Only the colour bits are compared.
            for (std::uint32_t p : frame.picture.pixels) ASSERT_EQ(pf::RgbOf(p), 0u);
        }
        // Opening starts the limiter but never waits on it.
        EXPECT_TRUE(system.sleeps.empty());  // no pacing on opening
        const pf::DrawState& s = pf::Screen().state;
        EXPECT_TRUE(s.White());
        EXPECT_EQ(s.scaleX, 1.0f);
        EXPECT_EQ(s.rotation, 0.0f);
        EXPECT_EQ(s.blend, pf::Blend::Mask);
        // Refused because the platform already holds graphics.
        EXPECT_FALSE(pf::OpenWindow(800, 600));  // one window per process
    }
}

TEST(Window, RefusedRequestsOpenNothingAndSayWhy) {
    struct Case {
        int width, height, depth;
        const char* fragment;
        bool systemRefuses = false;
    } cases[] = {
        {0, 600, 0, "cannot open a window of 0 x 600 pixels"},
        {800, 0, 0, "cannot open a window of 800 x 0 pixels"},
        {-800, 600, 0, "cannot open a window of -800 x 600 pixels"},
        {pf::kMaxImageSide + 1, 600, 0, "pixels"},
        {800, 600, 16, "only windowed mode (depth 0)"},
        {800, 600, 32, "only windowed mode (depth 0)"},
        {800, 600, 0, "cannot open the window", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        pf::ScriptedSystem system;
        system.failWindow = c.systemRefuses;
        pf::Platform platform(system);
        pf::InitFacilities();
        // Each request fails before the system is asked, except the last, which the system
        // refuses.
        EXPECT_FALSE(pf::OpenWindow(c.width, c.height, c.depth));
        EXPECT_NE(pf::LastError().find(c.fragment), std::string::npos) << pf::LastError();
        EXPECT_FALSE(system.windowOpen);
        EXPECT_TRUE(system.presents.empty());
        EXPECT_FALSE(pf::WindowOpen());
        system.failWindow = false;
        // The same platform then opens a window, so a refusal set no graphics and left no system
        // window.
        EXPECT_TRUE(pf::OpenWindow(800, 600)) << "a refused request leaves nothing behind";
    }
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
        // With the request the system records true on each gain, false on the loss and false once
        // more when the program's end closes the window; the gain before the window adds nothing.
        // Without it, no call is made at all, closing included.
        EXPECT_EQ(system.displayAwake, expected);
    }
}

// A system with frame memory of its own: the back buffer is drawn there, a
// present hands over that memory, and the back buffer is gone before the
// window (and its memory) closes.
TEST(Window, BackBufferLivesInTheWindowsOwnFrameMemory) {
    struct OwnFrame : pf::ScriptedSystem {
        // Filled with 7 so that black pixels prove opening cleared this memory; 8 x 6 makes index
        // 47 the last pixel and 5 a pixel of the first row.
        std::vector<std::uint32_t> memory = std::vector<std::uint32_t>(8 * 6, 7);
        std::vector<const std::uint32_t*> presented;
        bool backGoneAtClose = false;
        std::uint32_t* WindowPixels() override { return memory.data(); }
        void Present(const std::uint32_t* pixels, int width, int height) override {
            presented.push_back(pixels);
            ScriptedSystem::Present(pixels, width, height);
        }
        void CloseWindow() override {
            // True only if the platform dropped its graphics before asking the system to close, as
            // CloseWindow does.
            backGoneAtClose = !pf::WindowOpen();
            ScriptedSystem::CloseWindow();
        }
    } system;
    {
        pf::Platform platform(system);
        pf::InitFacilities();
        ASSERT_TRUE(pf::OpenWindow(8, 6, 0, 60, 0));
        // The back buffer's pixels are this memory itself.
        EXPECT_EQ(pf::Screen().back.pixels.data(), system.memory.data());
        EXPECT_EQ(system.memory[47], pf::Argb(255, 0, 0, 0));  // cleared there
        pf::SetClsColor(10, 20, 30);
        pf::ClearScreen();
        pf::Present(0);
        // Present goes through Screen(), which writes any pending clear, so the new colour is in
        // the memory after presenting.
        EXPECT_EQ(system.memory[0], pf::Argb(255, 10, 20, 30));
        ASSERT_EQ(system.presents.size(), 3u);
        // Every present, the two of opening included, hands over the same memory.
        for (const std::uint32_t* pixels : system.presented)
            EXPECT_EQ(pixels, system.memory.data());
        EXPECT_EQ(system.presents.back().picture.pixels[5], pf::Argb(255, 10, 20, 30));
        pf::CloseWindow();
        EXPECT_TRUE(system.backGoneAtClose);
    }
}

}  // namespace
