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

probe geometry "$win" || fail "no geometry for $win: $PROBE_VALUE"
read -r width height x y <<<"$PROBE_VALUE"
[ "$width x $height" = "800 x 600" ] || fail "client area is $width x $height, expected 800 x 600"
[ "$x,$y" = "$want_x,$want_y" ] ||
    fail "client area at ($x, $y) on a $screen screen, expected ($want_x, $want_y)"
ok "client area 800 x 600 at ($x, $y)"

for property in WM_NAME _NET_WM_NAME; do
    value=$(xprop -id "$win" "$property") || fail "xprop $property failed"
    case "$value" in
        *"= \"$TITLE\"") ;;
        *) fail "$property is: $value" ;;
    esac
done
ok "title \"$TITLE\""

hints=$(xprop -id "$win" WM_NORMAL_HINTS) || fail "xprop WM_NORMAL_HINTS failed"
grep -q "minimum size: 800 by 600" <<<"$hints" || fail "minimum size is not 800 x 600: $hints"
grep -q "maximum size: 800 by 600" <<<"$hints" || fail "maximum size is not 800 x 600: $hints"
ok "minimum = maximum size = 800 x 600"

# Motif hints: flags, functions, decorations, input mode, status.
motif=$(xprop -id "$win" _MOTIF_WM_HINTS) || fail "xprop _MOTIF_WM_HINTS failed"
[[ "$motif" =~ =\ (0x[0-9a-f]+),\ (0x[0-9a-f]+),\ (0x[0-9a-f]+) ]] || fail "no Motif hints: $motif"
flags=${BASH_REMATCH[1]} functions=${BASH_REMATCH[2]} decorations=${BASH_REMATCH[3]}
((flags & 1)) || fail "Motif hints do not restrict the functions: $motif"
((flags & 2)) || fail "Motif hints do not restrict the decorations: $motif"
# Bit 0 (all) would turn the lists into exclusions.
((functions & 1)) && fail "Motif functions use the 'all but' form: $motif"
((functions & 2)) && fail "Motif functions allow resizing: $motif"
((functions & 16)) && fail "Motif functions allow maximising: $motif"
((functions & 8)) || fail "Motif functions do not allow minimising: $motif"
((functions & 32)) || fail "Motif functions do not allow closing: $motif"
((decorations & 1)) && fail "Motif decorations use the 'all but' form: $motif"
((decorations & 4)) && fail "Motif decorations have resize handles: $motif"
((decorations & 64)) && fail "Motif decorations have a maximise box: $motif"
((decorations & 8)) || fail "Motif decorations have no title bar: $motif"
((decorations & 16)) || fail "Motif decorations have no system menu: $motif"
((decorations & 32)) || fail "Motif decorations have no minimise box: $motif"
ok "Motif hints $functions/$decorations: no resize, no maximise"

end=$(deadline)
until probe arrow "$WIN" && [ "$PROBE_VALUE" = yes ]; do
    [ "$PROBE_VALUE" = no ] || fail "cannot tell the pointer over the window: $PROBE_VALUE"
    game_running "showing its pointer"
    past "$end" && fail "the pointer over the window is not the arrow"
    nap 0.02
done
ok "the arrow pointer over the window"

# The game has handled the request and gone on presenting frames: still there.
trace_mark
probe close "$win" || fail "could not send the close request: $PROBE_VALUE"
trace_wait '^close request$'
wait_presents 15 "$MATCH_PRESENTS"
probe find "$TITLE" && [ "$PROBE_VALUE" = "$win" ] || fail "the window went away after a close request"
ok "close request ignored"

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
