# shellcheck shell=bash
# Helpers of the pipewalk scripts, on top of lib.sh; sourced after it.
: "${SCENE_CHECK:?SCENE_CHECK must name the scene_check helper}"

# wait_level: waits until a screenshot passes the level check; leaves it in
# $WORK/scene.png and the check's report in $WORK/level.txt.
wait_level() {
    local end
    end=$(deadline)
    until shot scene && "$SCENE_CHECK" level "$WORK/scene.png" "$IMG_DIR" >"$WORK/level.txt" 2>&1; do
        game_running "showing the level"
        if past "$end"; then
            cat "$WORK/level.txt" >&2
            fail "no screenshot within $DEADLINE s showed the level"
        fi
    done
}

# figure NAME...: prints "X Y CELL DIR" (or "none") for each screenshot.
figure() {
    local shots=() name
    for name in "$@"; do shots+=("$WORK/$name.png"); done
    "$SCENE_CHECK" figure "$IMG_DIR" "${shots[@]}" || fail "scene_check figure failed"
}

# Fewer frames than this cannot take the walking figure out of sight: it is
# found while its whole cell is in the window, up to x 787, 142 steps of 4 px
# from x 220; and it falls at most 4 px a frame, so sinking out at the bottom
# takes longer still.
LEAVE_FRAMES=120

# walk_held NAME: holds Right until the game has handled it and presented two
# frames since (the figure has walked), then stops the game, takes screenshot
# NAME with the key still down, releases the key and lets the game go on.
# However late each of these comes, the figure has only walked further.
# WALKED: the most steps the screenshot can show; HELD: the figure in it
# ("X Y CELL DIR" or "none").
walk_held() {
    local from
    focus "$WIN"
    trace_mark
    key_down Right
    trace_wait '^key down 39$'
    from=$MATCH_PRESENTS
    wait_presents 2 "$from"
    stop_game
    # The frame on screen may be one that is presented but not yet traced.
    WALKED=$((PRESENTS + 1 - from))
    shot "$1"
    key_up Right
    continue_game
    trace_wait '^key up 39$'
    figure "$1" >"$WORK/$1.txt"
    HELD=$(<"$WORK/$1.txt")
}

# check_held WHAT: the figure in walk_held's screenshot is right of 220 on a
# 4 px step, facing right; or, only after a walk long enough, out of sight.
# Sets HELD_X (none when out of sight) and HELD_Y.
check_held() {
    local dir
    read -r HELD_X HELD_Y _ dir <<<"$HELD"
    if [ "$HELD_X" = none ]; then
        [ "$WALKED" -ge "$LEAVE_FRAMES" ] ||
            fail "$1: the figure is not to be seen after at most $WALKED steps"
        ok "$1: the figure walked out of sight in at most $WALKED steps"
        return 0
    fi
    [ "$HELD_X" -gt 220 ] && [ $(((HELD_X - 220) % 4)) -eq 0 ] && [ "$dir" = 1 ] ||
        fail "$1: while Right is held the figure is at x $HELD_X facing $dir, expected right of 220 on a 4 px step, facing right"
    ok "$1: held Right walks the figure right to x $HELD_X, facing right (at most $WALKED steps)"
}
