/*
 * Wraps ProgramRun for pipewalk, resetting the game's global state on construction and on
 * destruction so that runs do not see each other's state.
 */
#include "tests/support/pipewalk_run.h"

#include "pipewalk/globals.h"
#include "pipewalk/main_body.h"
#include "platform/keys.h"

namespace testing_support {

PipewalkRun::PipewalkRun() {
    pipewalk::ResetState();
}

PipewalkRun::~PipewalkRun() {
    pipewalk::ResetState();
}

int PipewalkRun::Run() {
    return RunBody("pipewalk", pipewalk::MainBody);
}

void PipewalkRun::EscapeAfterPresent(int index, bool release) {
    // This replaces any earlier onPresent hook, and only the present numbered index sends the key.
    system.onPresent = [this, index, release](int i) {
        if (i != index) return;
        system.PressKey(pf::vk::kEscape);
        if (release) system.ReleaseKey(pf::vk::kEscape);
    };
}

}  // namespace testing_support
