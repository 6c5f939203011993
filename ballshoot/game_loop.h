// The game loop of ballshoot: one frame after another, and the stage change
// when no ball is left.
#pragma once

#include <cstdint>
#include <string>

namespace ballshoot {

// Frames without end; the program ends from inside (Escape, or Left on the wait screen).
[[noreturn]] void GameLoop();

// One frame: DrawFrame, then the timer wait and the present.
void Frame();
// A frame up to its timer wait: clear, music rule, clock, background, Escape,
// fire rule, direction rule, ball pass (or the stage change), shot pass,
// movement tick, player, score line. Ends the program on an Escape hit.
void DrawFrame();

// Plays the music again when its channel is idle.
void MusicRule();
// Fires at most one shot from the arrow keys' hits and held states.
void FireRule();
// Sets dir from the held arrows; four tests, a later match overwriting.
void DirectionRule();
// Pause, next stage, the wait screen until Right is held, the new ball, stronger gravity.
void StageChange();
// Moves and animates the player when more than 60 ms passed since the last tick.
void MovementTick(std::uint32_t now);
// "Stage " stage " - Punkte: " score.
std::string ScoreLine();

}  // namespace ballshoot
