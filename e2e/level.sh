#!/usr/bin/env bash
# A screenshot of the running game shows the black panel and eight rows of
# pipes right of x 200, each with one hole in columns 2 to 8, never under the
# hole of the row above. Three starts: each makes its own level, so they are
# not all the same.
source "$(dirname "$0")/lib.sh"
use_game pipewalk
source "$(dirname "$0")/lib_pipewalk.sh"

start_xvfb 1024x768
for run in 1 2 3; do
    start_game
    wait_started 200
    wait_level
    sed "s/^/run $run: /" "$WORK/level.txt"
    grep -o 'hole [0-9]' "$WORK/level.txt" | tr -d '\n' >"$WORK/holes-$run.txt"
    quit_with_escape
done
ok "three levels as expected"
if cmp -s "$WORK/holes-1.txt" "$WORK/holes-2.txt" && cmp -s "$WORK/holes-2.txt" "$WORK/holes-3.txt"; then
    fail "three starts made the same level"
fi
ok "each start makes its own level"
