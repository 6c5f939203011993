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
rest_y=$("$SCENE_CHECK" rest-y "$IMG_DIR" 220) || fail "cannot work out the resting row"

# At rest once two screenshots 15 presents apart are the same; on the way
# there, wherever the figure shows, it is at x 220 facing right.
check_rest() {
    local x y dir report
    wait_stable rest 15
    figure "${STABLE_SHOTS[@]}" rest >"$WORK/fall.txt"
    report="figure in the screenshots (x y cell dir): $(tr '\n' ';' <"$WORK/fall.txt")"
    awk '$1 != "none" && ($1 != 220 || $4 != 1) { exit 1 }' "$WORK/fall.txt" ||
        fail "the figure showed up elsewhere than at x 220 facing right; $report"
    read -r x y _ dir < <(tail -n 1 "$WORK/fall.txt")
    [ "$x $y $dir" = "220 $rest_y 1" ] ||
        fail "at rest the figure is at ($x, ${y:-?}) facing ${dir:-?}, expected (220, $rest_y) facing right; $report"
    ok "the figure came to rest at (220, $rest_y) facing right"
}

# walk_right: holds Right until the trace shows it handled and two frames
# presented since, so the figure has walked; then stops the game (SIGSTOP)
# for the screenshot and the release, so that however slow the screenshot
# is, the walk ends at once. It must end before x 272, where the next piece
# may lift the figure off the top row: at most 11 steps (x 264) while held
# and one more after the release. When this script itself was held up too
# long to stop the game in time, the attempt shows nothing and is false.
# Sets HELD_X.
walk_right() {
    local walked x y dir
    focus "$WIN"
    trace_mark
    key_down Right
    trace_wait '^key down 39$'
    wait_presents 2 "$MATCH_PRESENTS"
    kill -STOP "$GAME_PID"
    trace_read
    # The key went down within the frame before these presents at the earliest.
    walked=$((PRESENTS - MATCH_PRESENTS + 2))
    shot held
    key_up Right
    kill -CONT "$GAME_PID"
    trace_wait '^key up 39$'
    if [ "$walked" -gt 11 ]; then
        echo "note: the game went on for $((walked - 2)) presents before it could be stopped; again"
        return 1
    fi
    read -r x y _ dir < <(figure held)
    [ "$x" != none ] || fail "the figure is not to be seen while Right is held"
    [ "$x" -gt 220 ] && [ $(((x - 220) % 4)) -eq 0 ] && [ "$dir" = 1 ] ||
        fail "while Right is held the figure is at x $x facing $dir, expected right of 220 on a 4 px step, facing right"
    ok "held Right walks the figure right to x $x, facing right"
    HELD_X=$x
}

end=$(deadline $((3 * DEADLINE)))
until
    start_game
    wait_started 200
    check_rest
    walk_right
do
    quit_with_escape
    past "$end" && fail "this script was held up too long to stop the walk in time, in every attempt"
done

wait_stable stopped 15
read -r x y _ dir < <(figure stopped)
[ "$x" != none ] || fail "the figure is not to be seen after Right was released"
[ "$x" -ge "$HELD_X" ] && [ $(((x - 220) % 4)) -eq 0 ] && [ "$dir" = 1 ] ||
    fail "after Right was released the figure stopped at x $x facing $dir (x $HELD_X while held)"
[ "$y" -eq "$rest_y" ] || fail "after Right was released the figure stopped at y $y, expected the top row's $rest_y"
ok "released Right leaves the figure standing at ($x, $y) facing right"

quit_with_escape
ok "Escape ends the game with status 0"
