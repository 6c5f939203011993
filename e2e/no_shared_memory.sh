#!/usr/bin/env bash
# On an X server without MIT-SHM (as a remote display may be), frames reach
# the window all the same: ballshoot's title picture shows exactly, and after
# Right the game's frames with their score line; pipewalk shows its level.
# Escape ends each with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768 -extension MIT-SHM
extensions=$(xdpyinfo -queryExtensions) || fail "xdpyinfo failed"
grep -q 'MIT-SHM' <<<"$extensions" && fail "the server still offers MIT-SHM"
ok "a server without MIT-SHM"

use_game ballshoot
source "$(dirname "$0")/lib_ballshoot.sh"
start_game
wait_window
wait_title
ok "ballshoot: the title picture shown"
start_play
read_score
ok "ballshoot: game frames with the score line \"$SCORE_TEXT\""
quit_with_escape

use_game pipewalk
source "$(dirname "$0")/lib_pipewalk.sh"
start_game
wait_started 200
wait_level
ok "pipewalk: the level shown"
quit_with_escape
ok "Escape ends both with status 0"
