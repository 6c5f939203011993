#!/usr/bin/env bash
# Right already held when pipewalk starts counts as up: the figure falls to
# rest at x 220 and stays there while the key stays down and repeats; released
# and pressed again, it walks. The window gets the focus from xdotool
# windowfocus, as a window manager would give it.
source "$(dirname "$0")/lib.sh"

# An xdotool that ends lets go of the keys it pressed, so Right is held by one
# that stays until it is ended.
HOLDER=
hold_right() {
    xdotool keydown Right sleep 600 &
    HOLDER=$!
    STARTED+=("$HOLDER")
    "$X11PROBE" wait-key Right down 20000 || fail "Right did not go down"
}
release_right() {
    timeout 5 xdotool keyup Right || fail "xdotool keyup failed"
    kill -TERM "$HOLDER" 2>/dev/null
    wait "$HOLDER" 2>/dev/null
    "$X11PROBE" wait-key Right up 20000 || fail "Right did not come up"
}

# figure_x SHOT: the figure's x in a screenshot, empty when it is not found.
figure_x() {
    "$SCENE_CHECK" figure "$IMG_DIR" "$1" | awk '$1 != "none" { print $1, $2 }'
}

start_xvfb 1024x768
hold_right
start_game
win=$(wait_started 30) || exit 1
focus "$win"
rest_y=$("$SCENE_CHECK" rest-y "$IMG_DIR" 220) || fail "cannot work out the resting row"

# Held Right walks the figure in the air too, so any x but 220 is a failure;
# x only grows while Right is held, so a later shot at 220 proves it never moved.
deadline=$(($(now_ms) + 30000))
while :; do
    "$X11PROBE" shot "$win" "$WORK/shot.png" >/dev/null || fail "screenshot failed"
    read -r x y < <(figure_x "$WORK/shot.png")
    [ -z "${x:-}" ] || [ "$x" -eq 220 ] || fail "the figure moved to x $x with Right held since the start"
    [ "${y:-}" = "$rest_y" ] && break
    running "$GAME_PID" || fail "pipewalk ended"
    [ "$(now_ms)" -lt "$deadline" ] || fail "the figure did not come to rest at (220, $rest_y)"
done
ok "the figure came to rest at (220, $rest_y) with Right held"

# Auto-repeat is well under way after two seconds; the figure must not move.
"$X11PROBE" shots "$win" "$WORK/held" 20 100 >"$WORK/held.txt" || fail "screenshots failed"
"$X11PROBE" wait-key Right down 1000 || fail "Right came up by itself"
mapfile -t shots < <(cut -d' ' -f1 "$WORK/held.txt")
"$SCENE_CHECK" figure "$IMG_DIR" "${shots[@]}" >"$WORK/held-figure.txt"
awk -v rest="$rest_y" '$1 != 220 || $2 != rest { print; bad = 1 } END { exit bad }' \
    "$WORK/held-figure.txt" >"$WORK/held-moves.txt" ||
    fail "with Right still held the figure was seen at: $(tr '\n' ';' <"$WORK/held-moves.txt")"
ok "the figure stays at x 220 while Right stays held"

release_right
hold_right
deadline=$(($(now_ms) + 30000))
while :; do
    "$X11PROBE" shot "$win" "$WORK/shot.png" >/dev/null || fail "screenshot failed"
    read -r x _ < <(figure_x "$WORK/shot.png")
    [ -n "${x:-}" ] && [ "$x" -gt 220 ] && break
    running "$GAME_PID" || fail "pipewalk ended"
    [ "$(now_ms)" -lt "$deadline" ] || fail "Right released and pressed again did not walk the figure"
done
ok "Right released and pressed again walks the figure (x $x)"
release_right

quit_with_escape "$win"
ok "Escape ends the game with status 0"
