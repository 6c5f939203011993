// Key codes: Windows virtual-key codes, the numbering the games use.
#pragma once

#include <bitset>

namespace pf::vk {

constexpr int kBackspace = 8, kTab = 9, kClear = 12, kReturn = 13, kShift = 16, kControl = 17,
              kAlt = 18, kPause = 19, kCapsLock = 20, kEscape = 27, kSpace = 32, kPageUp = 33,
              kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
              kInsert = 45, kDelete = 46;
constexpr int k0 = 48;        // '0'..'9' are 48..57
constexpr int kA = 65;        // 'A'..'Z' are 65..90
constexpr int kNumpad0 = 96;  // numpad 0..9 (NumLock on) are 96..105
constexpr int kMultiply = 106, kAdd = 107, kSubtract = 109, kDecimal = 110, kDivide = 111;
constexpr int kF1 = 112;  // F1..F12 are 112..123
// Punctuation keys, named after what they show on a US layout.
constexpr int kSemicolon = 186, kEquals = 187, kComma = 188, kMinus = 189, kPeriod = 190,
              kSlash = 191, kBackquote = 192, kLeftBracket = 219, kBackslash = 220,
              kRightBracket = 221, kQuote = 222;
constexpr int kCount = 256;

}  // namespace pf::vk

namespace pf {
using KeySet = std::bitset<vk::kCount>;  // one bit per virtual-key code
}  // namespace pf
