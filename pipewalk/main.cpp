// pipewalk: walk a small figure over a random level of pipes. Escape quits.
#include "pipewalk/main_body.h"
#include "platform/startup.h"

int main() {
    return pf::RunProgram("pipewalk", pipewalk::MainBody);
}
