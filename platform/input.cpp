#include "platform/input.h"

#include "platform/platform.h"

namespace pf {

namespace {
bool Valid(int key) {
    return key > 0 && key < vk::kCount;
}
}  // namespace

void Input::KeyPressed(int key, bool repeat) {
    // A repeat is neither a press nor a sign of holding; a second down without
    // an up between is no new press.
    if (!Valid(key) || repeat || latched_[key] || held_[key]) return;
    held_[key] = true;
    ++hits_[key];
}

void Input::KeyReleased(int key) {
    if (!Valid(key)) return;
    held_[key] = false;
    latched_[key] = false;
}

void Input::Reset(const KeySet& down) {
    held_.fill(false);
    hits_.fill(0);
    latched_ = down;
}

bool Input::Held(int key) const {
    return Valid(key) && held_[key];
}

int Input::TakeHits(int key) {
    if (!Valid(key)) return 0;
    int n = hits_[key];
    hits_[key] = 0;
    return n;
}

int Input::PeekHits(int key) const {
    return Valid(key) ? hits_[key] : 0;
}

int KeyHit(int key) {
    Platform& platform = Platform::Current();
    if (platform.onKeyQuery) platform.onKeyQuery(key);
    platform.PumpMessages();
    return platform.input.TakeHits(key);
}

bool KeyDown(int key) {
    Platform& platform = Platform::Current();
    if (platform.onKeyQuery) platform.onKeyQuery(key);
    platform.PumpMessages();
    return platform.input.Held(key);
}

}  // namespace pf
