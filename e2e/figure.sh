#!/usr/bin/env bash
# The figure appears at x 220 facing right and comes to rest on the top row;
# while Right is held it walks right, facing right, in steps of 4 px from
# x 220; released, it stays where it stopped (on that row, when it was still
# above it); Escape ends the game with status 0. How fast it falls and walks,
# frame by frame, is the headless tests' business.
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

start_game
wait_started 200
check_rest

# However long Right stays down and however late the screenshots come: held,
# the figure is right of 220 facing right; released, it comes to rest facing
# right, no further left. It stays on the top row up to x 268 (the next piece
# may lift it at x 272); where a longer walk takes it is the headless tests'
# business.
walk_held held
check_held "Right held"

wait_stable stopped 15
read -r x y _ dir < <(figure stopped)
if [ "$x" = none ]; then
    # Released, the figure only falls: out of sight it went through a hole of
    # the last row (from y 470) and the floor's gap, so it was that low already.
    [ "$HELD_X" = none ] || [ "$HELD_Y" -gt 400 ] ||
        fail "the figure is not to be seen after Right was released (at ($HELD_X, $HELD_Y) while held)"
    ok "released Right: the figure is out of sight"
else
    [ "$HELD_X" != none ] || fail "the figure came back into sight at x $x after Right was released"
    [ "$x" -ge "$HELD_X" ] && [ $(((x - 220) % 4)) -eq 0 ] && [ "$dir" = 1 ] ||
        fail "after Right was released the figure stopped at x $x facing $dir (x $HELD_X while held)"
    if [ "$x" -le 268 ]; then
        [ "$y" -eq "$rest_y" ] || fail "after Right was released the figure stopped at y $y, expected the top row's $rest_y"
    fi
    ok "released Right leaves the figure standing at ($x, $y) facing right"
fi

quit_with_escape
ok "Escape ends the game with status 0"
