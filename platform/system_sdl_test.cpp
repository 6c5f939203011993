// Key translation of the SDL system: SDL keycodes (events) and X keysyms (the
// keymap read at an input reset) to virtual-key codes.
#include "platform/system_sdl.h"

#include <SDL_keycode.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

namespace vk = pf::vk;

TEST(SdlKeys, KeycodesGiveVirtualKeysWithTheKeypadByNumLock) {
    struct Case {
        int sym;
        int off, on;  // with NumLock off, on
    } cases[] = {
        {SDLK_ESCAPE, vk::kEscape, vk::kEscape},
        {SDLK_LEFT, vk::kLeft, vk::kLeft},
        {SDLK_RIGHT, vk::kRight, vk::kRight},
        {SDLK_a, vk::kA, vk::kA},
        {SDLK_z, vk::kA + 25, vk::kA + 25},
        {SDLK_0, vk::k0, vk::k0},
        {SDLK_9, vk::k0 + 9, vk::k0 + 9},
        {SDLK_F1, vk::kF1, vk::kF1},
        {SDLK_F12, vk::kF1 + 11, vk::kF1 + 11},
        {SDLK_KP_0, vk::kInsert, vk::kNumpad0},
        {SDLK_KP_1, vk::kEnd, vk::kNumpad0 + 1},
        {SDLK_KP_2, vk::kDown, vk::kNumpad0 + 2},
        {SDLK_KP_3, vk::kPageDown, vk::kNumpad0 + 3},
        {SDLK_KP_4, vk::kLeft, vk::kNumpad0 + 4},
        {SDLK_KP_5, vk::kClear, vk::kNumpad0 + 5},
        {SDLK_KP_6, vk::kRight, vk::kNumpad0 + 6},
        {SDLK_KP_7, vk::kHome, vk::kNumpad0 + 7},
        {SDLK_KP_8, vk::kUp, vk::kNumpad0 + 8},
        {SDLK_KP_9, vk::kPageUp, vk::kNumpad0 + 9},
        {SDLK_KP_PERIOD, vk::kDelete, vk::kDecimal},
        {SDLK_KP_ENTER, vk::kReturn, vk::kReturn},
        {SDLK_KP_MULTIPLY, vk::kMultiply, vk::kMultiply},
        {SDLK_KP_PLUS, vk::kAdd, vk::kAdd},
        {SDLK_KP_MINUS, vk::kSubtract, vk::kSubtract},
        {SDLK_KP_DIVIDE, vk::kDivide, vk::kDivide},
        {SDLK_RALT, vk::kAlt, vk::kAlt},
        {SDLK_RSHIFT, vk::kShift, vk::kShift},
        {SDLK_SEMICOLON, vk::kSemicolon, vk::kSemicolon},
        {SDLK_QUOTE, vk::kQuote, vk::kQuote},
        {SDLK_NUMLOCKCLEAR, 0, 0},
        {SDLK_PRINTSCREEN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pf::VirtualKeyFromSdl(c.sym, false), c.off) << "keycode " << c.sym;
        EXPECT_EQ(pf::VirtualKeyFromSdl(c.sym, true), c.on) << "keycode " << c.sym;
    }
}

// The keymap's keys must land on the same virtual keys as their events.
TEST(SdlKeys, KeysymsGiveTheKeycodesOfTheirEvents) {
    struct Case {
        unsigned long keysym;
        int sym;
    } cases[] = {
        {XK_Right, SDLK_RIGHT},
        {XK_Left, SDLK_LEFT},
        {XK_Escape, SDLK_ESCAPE},
        {XK_a, SDLK_a},
        {XK_A, SDLK_a},
        {XK_space, SDLK_SPACE},
        {XK_semicolon, SDLK_SEMICOLON},
        {XK_F12, SDLK_F12},
        {XK_Prior, SDLK_PAGEUP},
        {XK_KP_Left, SDLK_KP_4},
        {XK_KP_4, SDLK_KP_4},
        {XK_KP_Begin, SDLK_KP_5},
        {XK_KP_Delete, SDLK_KP_PERIOD},
        {XK_KP_Insert, SDLK_KP_0},
        {XK_ISO_Level3_Shift, SDLK_RALT},
        {XK_Num_Lock, 0},
        {XK_adiaeresis, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::SdlKeycodeFromKeysym(c.keysym), c.sym) << c.keysym;
}

}  // namespace
