#!/usr/bin/env bash
# window.sh SCREEN X Y: on an Xvfb screen of SCREEN (WIDTHxHEIGHT) the game's
# window has an 800 × 600 client area at (X, Y), its title, a fixed size, a
# frame without resize or maximise and the arrow pointer; a window manager's
# close request leaves the game running, and Escape ends it with status 0. It
# is the only window the game maps, once, until it ends.
source "$(dirname "$0")/lib.sh"
use_game pipewalk
screen=$1 want_x=$2 want_y=$3

start_xvfb "$screen"
# Every top-level window mapped or destroyed from before the start on.
"$X11PROBE" watch-maps >"$WORK/maps.txt" &
STARTED+=("$!")
end=$(deadline)
until grep -q ready "$WORK/maps.txt"; do
    past "$end" && fail "x11probe watch-maps did not start"
    nap 0.02
done
start_game
wait_started 200
win=$WIN

check_window "$win" 800 600 "$want_x" "$want_y"
check_motif "$win" "move minimise close" "border title menu minimise"
wait_arrow
check_close_ignored
quit_with_escape
ok "Escape ends the game with status 0"

# The server reports a window's changes in order, so once its destruction is
# in, so is everything before it. (Windows never mapped, such as helper
# windows of the toolkit, do not count.)
end=$(deadline)
until grep -q "^destroy $win\$" "$WORK/maps.txt"; do
    past "$end" && fail "the destruction of $win was not reported: $(tr '\n' ';' <"$WORK/maps.txt")"
    nap 0.02
done
# Ending, the window may be reported unmapped more than once (a withdrawal
# also tells the root).
changes=$(awk '$1 == "map" { mapped[$2] = 1 } mapped[$2] { printf "%s %s, ", $1, $2 }' \
    "$WORK/maps.txt")
[[ "$changes" =~ ^map\ $win,\ (unmap\ $win,\ )*destroy\ $win,\ $ ]] ||
    fail "top-level windows: ${changes%, } (expected: map $win, its unmapping and destruction at the end)"
ok "one window, mapped once and kept until the end"
