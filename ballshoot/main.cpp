// ballshoot: shoot the bouncing balls apart before they reach you. Escape quits.
#include "ballshoot/main_body.h"
#include "platform/startup.h"

int main() {
    pf::WindowStyle style;
    style.centred = false;  // client area at (32, 32) on the desktop
    style.x = 32;
    style.y = 32;
    style.minimiseBox = false;
    style.keepDisplayAwake = true;
    return pf::RunProgram("ballshoot", ballshoot::MainBody, style);
}
