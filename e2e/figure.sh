#!/usr/bin/env bash
# The figure appears at x 220 facing right and comes to rest on the top row;
# while Right is held it walks right, facing right, in steps of 4 px from
# x 220; released, it stays where it stopped, still on that row; Escape ends
# the game with status 0. How fast it falls and walks, frame by frame, is the
# headless tests' business.
source "$(dirname "$0")/lib.sh"
use_game pipewalk
source "$(dirname "$0")/lib_pipewalk.sh"

start_xvfb 1024x768
start_game
wait_started 200
rest_y=$("$SCENE_CHECK" rest-y "$IMG_DIR" 220) || fail "cannot work out the resting row"

# At rest once two screenshots 15 presents apart are the same; on the way
# there, wherever the figure shows, it is at x 220 facing right.
wait_stable rest 15
figure "${STABLE_SHOTS[@]}" rest >"$WORK/fall.txt"
report="figure in the screenshots (x y cell dir): $(tr '\n' ';' <"$WORK/fall.txt")"
awk '$1 != "none" && ($1 != 220 || $4 != 1) { exit 1 }' "$WORK/fall.txt" ||
    fail "the figure showed up elsewhere than at x 220 facing right; $report"
read -r x y _ dir < <(tail -n 1 "$WORK/fall.txt")
[ "$x $y $dir" = "220 $rest_y 1" ] ||
    fail "at rest the figure is at ($x, ${y:-?}) facing ${dir:-?}, expected (220, $rest_y) facing right; $report"
ok "the figure came to rest at (220, $rest_y) facing right"

# Right held until the trace shows it handled and two frames presented since:
# the figure has walked then. The game is stopped (SIGSTOP) for the
# screenshot and the release, so that the walk ends a few frames later
# however slow the screenshot is, before x 272, where the next piece can
# lift it off the top row.
focus "$WIN"
trace_mark
key_down Right
trace_wait '^key down 39$'
wait_presents 2 "$MATCH_PRESENTS"
kill -STOP "$GAME_PID"
shot held
key_up Right
kill -CONT "$GAME_PID"
trace_wait '^key up 39$'
read -r x y _ dir < <(figure held)
[ "$x" != none ] || fail "the figure is not to be seen while Right is held"
[ "$x" -gt 220 ] && [ $(((x - 220) % 4)) -eq 0 ] && [ "$dir" = 1 ] ||
    fail "while Right is held the figure is at x $x facing $dir, expected right of 220 on a 4 px step, facing right"
ok "held Right walks the figure right to x $x, facing right"

wait_stable stopped 15
read -r x2 y2 _ dir2 < <(figure stopped)
[ "$x2" != none ] || fail "the figure is not to be seen after Right was released"
[ "$x2" -ge "$x" ] && [ $(((x2 - 220) % 4)) -eq 0 ] && [ "$dir2" = 1 ] ||
    fail "after Right was released the figure stopped at x $x2 facing $dir2 (x $x while held)"
[ "$y2" -eq "$rest_y" ] || fail "after Right was released the figure stopped at y $y2, expected the top row's $rest_y"
ok "released Right leaves the figure standing at ($x2, $y2) facing right"

quit_with_escape
ok "Escape ends the game with status 0"
