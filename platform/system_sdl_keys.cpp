// The key tables: SDL keycodes to virtual keys, X keysyms to SDL keycodes.
#include <SDL_keycode.h>
#include <X11/keysym.h>

#include "platform/keys.h"
#include "platform/system_sdl.h"

namespace pf {

// Letters, digits and F1 to F12 are taken as runs, since both SDL's keycodes and the virtual keys
// keep each run contiguous and in the same order; SDLK_c, two past SDLK_a, gives vk::kA + 2. Only
// what is left reaches the NumLock test and then the switch. Poll and KeysDown both translate
// through here, so a key reads the same from an event and from the keymap.
int VirtualKeyFromSdl(int sym, bool numLock) {
    if (sym >= SDLK_a && sym <= SDLK_z) return vk::kA + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return vk::k0 + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return vk::kF1 + (sym - SDLK_F1);
    // With NumLock on, the keypad's digits and point return here; with it off they fall through to
    // the switch and become navigation keys. SDLK_KP_7 with NumLock on gives kNumpad0 + 1 + 6,
    // that is kNumpad0 + 7.
    if (numLock) {
        // SDL places KP_0 after KP_9 rather than before KP_1, so it lies outside this range and is
        // tested on its own below.
        if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return vk::kNumpad0 + 1 + (sym - SDLK_KP_1);
        if (sym == SDLK_KP_0) return vk::kNumpad0;
        if (sym == SDLK_KP_PERIOD) return vk::kDecimal;
    }
    // Several keycodes share one virtual key here. The unlocked keypad arrows and the arrow keys
    // cannot be told apart afterwards, nor can the two Enter keys or the left and right modifiers.
    switch (sym) {
        // The keypad without NumLock.
        case SDLK_KP_0:
            return vk::kInsert;
        case SDLK_KP_1:
            return vk::kEnd;
        case SDLK_KP_2:
            return vk::kDown;
        case SDLK_KP_3:
            return vk::kPageDown;
        case SDLK_KP_4:
            return vk::kLeft;
        case SDLK_KP_5:
            // KP_5 has no navigation function, so it becomes Clear rather than an arrow.
            return vk::kClear;
        case SDLK_KP_6:
            return vk::kRight;
        case SDLK_KP_7:
            return vk::kHome;
        case SDLK_KP_8:
            return vk::kUp;
        case SDLK_KP_9:
            return vk::kPageUp;
        case SDLK_KP_PERIOD:
            return vk::kDelete;

        case SDLK_ESCAPE:
            return vk::kEscape;
        case SDLK_LEFT:
            return vk::kLeft;
        case SDLK_RIGHT:
            return vk::kRight;
        case SDLK_UP:
            return vk::kUp;
        case SDLK_DOWN:
            return vk::kDown;
        case SDLK_SPACE:
            return vk::kSpace;
        case SDLK_RETURN:
        // Keypad Enter is Return whether NumLock is on or off; it never reaches the NumLock
        // branch.
        case SDLK_KP_ENTER:
            return vk::kReturn;
        case SDLK_BACKSPACE:
            return vk::kBackspace;
        case SDLK_TAB:
            return vk::kTab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::kShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::kControl;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::kAlt;
        case SDLK_PAUSE:
            return vk::kPause;
        case SDLK_CAPSLOCK:
            return vk::kCapsLock;
        case SDLK_PAGEUP:
            return vk::kPageUp;
        case SDLK_PAGEDOWN:
            return vk::kPageDown;
        case SDLK_END:
            return vk::kEnd;
        case SDLK_HOME:
            return vk::kHome;
        case SDLK_INSERT:
            return vk::kInsert;
        case SDLK_DELETE:
            return vk::kDelete;
        case SDLK_KP_MULTIPLY:
            return vk::kMultiply;
        case SDLK_KP_PLUS:
            return vk::kAdd;
        case SDLK_KP_MINUS:
            return vk::kSubtract;
        case SDLK_KP_DIVIDE:
            return vk::kDivide;
        case SDLK_SEMICOLON:
            return vk::kSemicolon;
        case SDLK_EQUALS:
            return vk::kEquals;
        case SDLK_COMMA:
            return vk::kComma;
        case SDLK_MINUS:
            return vk::kMinus;
        case SDLK_PERIOD:
            return vk::kPeriod;
        case SDLK_SLASH:
            return vk::kSlash;
        case SDLK_BACKQUOTE:
            return vk::kBackquote;
        case SDLK_LEFTBRACKET:
            return vk::kLeftBracket;
        case SDLK_BACKSLASH:
            return vk::kBackslash;
        case SDLK_RIGHTBRACKET:
            return vk::kRightBracket;
        case SDLK_QUOTE:
            return vk::kQuote;
        // Keys with no entry, such as NumLock or PrintScreen, give 0. Poll then leaves the event
        // with no kind, and KeysDown does not set the key.
        default:
            return 0;
    }
}

// Builds the keycode SDL would put in an event for the same key. KeysDown feeds it the level-0
// keysym from XkbKeycodeToKeysym and passes the result on to VirtualKeyFromSdl with the current
// NumLock state.
int SdlKeycodeFromKeysym(unsigned long keysym) {
    // Printable keys: SDL's keycode is the unshifted character.
    if (keysym >= 0x20 && keysym <= 0x7e) {
        // Shifted letters fold to lower case: XK_A, 0x41, becomes 0x41 - 'A' + 'a' = 0x61, which
        // is SDLK_a. Every other printable keysym, ';' for example, is already the keycode.
        if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym - 'A' + 'a');
        return static_cast<int>(keysym);
    }
    // The X keysyms F1 to F12 are contiguous, like SDL's. F13 and above fall through to the
    // default and give 0.
    if (keysym >= XK_F1 && keysym <= XK_F12) return SDLK_F1 + static_cast<int>(keysym - XK_F1);
    switch (keysym) {
        case XK_Escape:
            return SDLK_ESCAPE;
        case XK_BackSpace:
            return SDLK_BACKSPACE;
        case XK_Tab:
            return SDLK_TAB;
        case XK_Return:
            return SDLK_RETURN;
        case XK_Pause:
            return SDLK_PAUSE;
        case XK_Caps_Lock:
            return SDLK_CAPSLOCK;
        case XK_Prior:
            return SDLK_PAGEUP;
        case XK_Next:
            return SDLK_PAGEDOWN;
        case XK_End:
            return SDLK_END;
        case XK_Home:
            return SDLK_HOME;
        case XK_Left:
            return SDLK_LEFT;
        case XK_Up:
            return SDLK_UP;
        case XK_Right:
            return SDLK_RIGHT;
        case XK_Down:
            return SDLK_DOWN;
        case XK_Insert:
            return SDLK_INSERT;
        case XK_Delete:
            return SDLK_DELETE;
        case XK_Shift_L:
            return SDLK_LSHIFT;
        case XK_Shift_R:
            return SDLK_RSHIFT;
        case XK_Control_L:
            return SDLK_LCTRL;
        case XK_Control_R:
            return SDLK_RCTRL;
        case XK_Alt_L:
            return SDLK_LALT;
        case XK_Alt_R:
        // A layout that makes the right Alt key a level-3 shift reports this keysym instead of
        // Alt_R; it still reads as Alt.
        case XK_ISO_Level3_Shift:
            return SDLK_RALT;
        // The keypad: SDL names each key by its digit, whatever NumLock says.
        case XK_KP_Enter:
            return SDLK_KP_ENTER;
        // Each keypad key maps from both its digit keysym and its navigation keysym, whichever the
        // layout puts at level 0. NumLock is applied later in VirtualKeyFromSdl: XK_KP_Left gives
        // SDLK_KP_4, then kLeft with NumLock off or kNumpad0 + 4 with it on.
        case XK_KP_0:
        case XK_KP_Insert:
            return SDLK_KP_0;
        case XK_KP_1:
        case XK_KP_End:
            return SDLK_KP_1;
        case XK_KP_2:
        case XK_KP_Down:
            return SDLK_KP_2;
        case XK_KP_3:
        case XK_KP_Next:
            return SDLK_KP_3;
        case XK_KP_4:
        case XK_KP_Left:
            return SDLK_KP_4;
        case XK_KP_5:
        case XK_KP_Begin:
            return SDLK_KP_5;
        case XK_KP_6:
        case XK_KP_Right:
            return SDLK_KP_6;
        case XK_KP_7:
        case XK_KP_Home:
            return SDLK_KP_7;
        case XK_KP_8:
        case XK_KP_Up:
            return SDLK_KP_8;
        case XK_KP_9:
        case XK_KP_Prior:
            return SDLK_KP_9;
        case XK_KP_Decimal:
        case XK_KP_Delete:
            return SDLK_KP_PERIOD;
        case XK_KP_Multiply:
            return SDLK_KP_MULTIPLY;
        case XK_KP_Add:
            return SDLK_KP_PLUS;
        case XK_KP_Subtract:
            return SDLK_KP_MINUS;
        case XK_KP_Divide:
            return SDLK_KP_DIVIDE;
        // Unlisted keysyms such as XK_Num_Lock or accented letters give 0, which VirtualKeyFromSdl
        // also turns into 0.
        default:
            return 0;
    }
}

}  // namespace pf
