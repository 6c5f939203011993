#!/usr/bin/env bash
# Started from another directory, by absolute and by relative path, the game
# still finds its pictures beside the program: it shows the scene and ends
# with status 0 on Escape.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768
elsewhere="$WORK/elsewhere"
mkdir -p "$elsewhere"
relative=$(realpath --relative-to="$elsewhere" "$PIPEWALK")
for program in "$PIPEWALK" "$relative"; do
    start_game "$program" "$elsewhere"
    win=$(wait_started) || exit 1
    wait_scene "$win" 10
    quit_with_escape "$win"
    grep -q . "$WORK/game.err" && fail "started as $program: messages on stderr"
    ok "started as $program from $elsewhere: scene shown, status 0"
done
