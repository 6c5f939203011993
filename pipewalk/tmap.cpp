/*
 * Generates the level once and bakes it. Init loads the five pictures Draw needs. Create fills the
 * shared map grid with one random hole per row, sets breakX, draws the grid onto the back buffer
 * and grabs it into mapImage. After that each frame calls only DrawSimple to blit that one
 * picture, so Init must run before Create.
 */
#include "pipewalk/tmap.h"

#include <cmath>
#include <cstdint>

#include "pipewalk/globals.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/random.h"

namespace pipewalk {

namespace {

// One draw of a hole column, 2 to 8: truncated toward zero, the low 8 bits
// make the byte.
std::uint8_t DrawHoleColumn() {
    double drawn = std::trunc(pf::RandomRange(2.0, 9.0));
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(drawn) & 0xFF);
}

}  // namespace

int TMap::Init() {
    rightExitImage = pf::Require(pf::LoadImage("img/map/rechter_ausgang.png", -1));
    leftExitImage = pf::Require(pf::LoadImage("img/map/linker_ausgang.png", -1));
    pipeImage = pf::Require(pf::LoadImage("img/map/rohr.png", -1));
    floorImage = pf::Require(pf::LoadImage("img/rohre.png", -1));
    breakImage = pf::Require(pf::LoadImage("img/bruch.png", -1));
    return 0;
}

int TMap::Create() {
    mapImage = pf::Require(pf::CreateImage(600, 600, 1, -1));
    for (int i = 0; i < LevelMap::kRows; ++i) {
        for (int j = 1; j <= 10; ++j) map(j, i) = LevelMap::kPipe;
        map(0, i) = LevelMap::kRightExit;
        map(11, i) = LevelMap::kLeftExit;
        std::uint8_t h = DrawHoleColumn();
        // Never under the hole of the row above; the other six columns are taken.
        if (i > 0) {
            while (map(h, i - 1) == LevelMap::kHole) h = DrawHoleColumn();
        }
        map(h, i) = LevelMap::kHole;
        // With h in 2..8 the two exits land in columns 1..9, so the edge columns keep their own
        // exits. For example, h = 5 gives left exit, hole and right exit in columns 4, 5 and 6.
        map(h - 1, i) = LevelMap::kLeftExit;
        map(h + 1, i) = LevelMap::kRightExit;
    }
    // The offset is not snapped to whole cells: a draw of 3.7 gives 185.
    breakX = static_cast<std::int32_t>(pf::RandomRange(1.0, 10.0) * 50.0);

    Draw();
    pf::GrabImage(*mapImage, 200, 0, 0);
    pf::ClearScreen();
    return 0;
}

int TMap::Draw() {
    for (int i = 0; i < LevelMap::kRows; ++i) {
        for (int j = 0; j < LevelMap::kColumns; ++j) {
            std::uint8_t v = map(j, i);
            auto x = static_cast<float>(200 + 50 * j);
            auto y = static_cast<float>(50 + 60 * i);
            if (v == LevelMap::kPipe) pf::DrawImage(*pipeImage, x, y, 0);
            if (v == LevelMap::kLeftExit) pf::DrawImage(*leftExitImage, x, y, 0);
            if (v == LevelMap::kRightExit) pf::DrawImage(*rightExitImage, x, y, 0);
        }
    }
    pf::DrawImage(*floorImage, 200.0f, 550.0f, 0);
    pf::DrawImage(*breakImage, 200.0f + static_cast<float>(breakX), 550.0f, 0);
    return 0;
}

int TMap::DrawSimple() {
    pf::DrawImage(*mapImage, 200.0f, 0.0f, 0);
    return 0;
}

}  // namespace pipewalk
