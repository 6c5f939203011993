/*
 * Defines the shared game variables with their start values, and ResetState, which sets each one
 * back to those same values. This way a second run of the game in one process begins exactly like
 * the first.
 */
#include "pipewalk/globals.h"

namespace pipewalk {

pf::TimerRef timer;
LevelMap map;
pf::ImageRef background;
pf::ImageRef mapImage, rightExitImage, leftExitImage, pipeImage, floorImage, breakImage;
std::int32_t breakX = 0;
std::int32_t figureX = 220, figureY = 0, dir = 1;
std::uint8_t frame = 0, step = 0, jump = 0, lock = 0;
pf::ImageRef walkImage, probeImage;

void ResetState() {
    timer.reset();
    map = LevelMap{};
    background.reset();
    mapImage.reset();
    rightExitImage.reset();
    leftExitImage.reset();
    pipeImage.reset();
    floorImage.reset();
    breakImage.reset();
    breakX = 0;
    figureX = 220;
    figureY = 0;
    dir = 1;
    frame = step = jump = lock = 0;
    walkImage.reset();
    probeImage.reset();
}

}  // namespace pipewalk
