#!/usr/bin/env bash
# Right already held when pipewalk starts counts as up: the figure comes to
# rest at x 220 and stays there while the key stays down and repeats; released
# and pressed again, it walks. With no window manager SDL focuses its window
# itself; the script then takes the focus away and gives it back with xdotool
# windowfocus, as a window manager would, the key held all the while.
source "$(dirname "$0")/lib.sh"
use_game pipewalk
source "$(dirname "$0")/lib_pipewalk.sh"

start_xvfb 1024x768
rest_y=$("$SCENE_CHECK" rest-y "$IMG_DIR" 220) || fail "cannot work out the resting row"

# held_at_rest NAME: the figure, wherever it shows in the screenshots of the
# last wait_stable, is at x 220, and at the end at rest on the top row.
held_at_rest() {
    local x y report
    figure "${STABLE_SHOTS[@]}" "$1" >"$WORK/$1.txt"
    report="figure in the screenshots (x y cell dir): $(tr '\n' ';' <"$WORK/$1.txt")"
    awk '$1 != "none" && $1 != 220 { exit 1 }' "$WORK/$1.txt" ||
        fail "with Right held since the start the figure moved; $report"
    read -r x y _ < <(tail -n 1 "$WORK/$1.txt")
    [ "$x $y" = "220 $rest_y" ] || fail "the figure is at ($x, ${y:-?}), expected (220, $rest_y); $report"
}

key_down Right
start_game
wait_started 200
unfocus
trace_mark
focus "$WIN"
wait_stable rest 15
held_at_rest rest
ok "the figure came to rest at (220, $rest_y) with Right held"

# The game has had the held key's own events (its auto-repeat) by now; it
# still must not walk.
trace_wait '^key down 39'
wait_presents 15 "$MATCH_PRESENTS"
wait_stable still 15
held_at_rest still
ok "the figure stays at x 220 while Right stays held and repeats"

trace_mark
key_up Right
trace_wait '^key up 39$'
walk_held walk
check_held "Right released and pressed again"

quit_with_escape
ok "Escape ends the game with status 0"
