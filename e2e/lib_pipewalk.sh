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
