#include "ballshoot/main_body.h"

#include "platform/error.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "platform/window.h"

namespace ballshoot {

// Placeholder: opens the window and ends.
int MainBody() {
    pf::Platform& platform = pf::Platform::Current();
    if (platform.mainBodyRan) return 0;
    platform.mainBodyRan = true;
    pf::InitFacilities();
    if (!pf::OpenWindow(640, 480, 0, 60, 0)) pf::Stop(pf::LastError());
    pf::EndProgram();
}

}  // namespace ballshoot
