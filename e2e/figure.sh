#!/usr/bin/env bash
# The figure appears at x 220, falls and comes to rest on the top row; held
# Right walks it right at about 4 px a frame (~120 px/s at ~30 frames/s) and
# releasing Right stops it; Escape ends the game with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768
start_game
win=$(find_window) || fail "no window titled \"$TITLE\" appeared"
rest_y=$("$SCENE_CHECK" rest-y "$IMG_DIR" 220) || fail "cannot work out the resting row"

# The fall takes about a third of a second from the first scene: shoot fast.
"$X11PROBE" wait-drawn "$win" 200 10000 >/dev/null || fail "the scene never appeared"
"$X11PROBE" shots "$win" "$WORK/fall" 40 25 >"$WORK/fall.txt" || fail "screenshots failed"
"$SCENE_CHECK" figure "$IMG_DIR" $(cut -d' ' -f1 "$WORK/fall.txt") >"$WORK/fall-figure.txt" ||
    fail "figure search failed"
grep -v none "$WORK/fall-figure.txt" >"$WORK/seen.txt" || fail "the figure never appeared"
report="positions seen (x y cell dir): $(tr '\n' ';' <"$WORK/seen.txt")"

awk -v rest="$rest_y" '
    $1 != 220 || $4 != 1 { print "at x " $1 " facing " $4 ", expected x 220 facing right"; bad = 1 }
    NR > 1 && $2 < last && last <= rest { print "rose from " last " to " $2 " while falling"; bad = 1 }
    $2 < rest { above[$2] = 1 }
    { last = $2 }
    END {
        n = 0; for (y in above) n++
        if (n < 3) { print "saw " n " positions above the resting row " rest ", expected a fall"; bad = 1 }
        if (last != rest) { print "ended at y " last ", expected to rest at " rest; bad = 1 }
        exit bad
    }' "$WORK/seen.txt" >"$WORK/fall-problems.txt" ||
    fail "$(cat "$WORK/fall-problems.txt"); $report"
tail -n 5 "$WORK/seen.txt" | awk -v rest="$rest_y" '$2 != rest { exit 1 }' ||
    fail "the figure did not stay at rest; $report"
ok "the figure fell from above to rest at (220, $rest_y)"

focus "$win"
xdotool keydown Right || fail "xdotool keydown failed"
sleep 0.3
"$X11PROBE" shots "$win" "$WORK/walk" 2 1000 >"$WORK/walk.txt"
shots_ok=$?
xdotool keyup Right
[ "$shots_ok" -eq 0 ] || fail "screenshots failed"
read -r first t0 < <(sed -n 1p "$WORK/walk.txt")
read -r second t1 < <(sed -n 2p "$WORK/walk.txt")
read -r x0 _ _ d0 < <("$SCENE_CHECK" figure "$IMG_DIR" "$first")
read -r x1 _ _ d1 < <("$SCENE_CHECK" figure "$IMG_DIR" "$second")
[ "$x0" != none ] && [ "$x1" != none ] || fail "figure not found while walking ($x0, $x1)"
[ "$d0 $d1" = "1 1" ] || fail "walking right, the figure faces $d0 then $d1"
speed=$(((x1 - x0) * 1000 / (t1 - t0)))
[ "$speed" -ge 60 ] && [ "$speed" -le 200 ] ||
    fail "walked from x $x0 to $x1 in $((t1 - t0)) ms: $speed px/s, expected about 120"
ok "held Right walks at $speed px/s (x $x0 -> $x1 in $((t1 - t0)) ms)"

sleep 0.2
"$X11PROBE" shots "$win" "$WORK/stop" 2 300 >"$WORK/stop.txt" || fail "screenshots failed"
"$SCENE_CHECK" figure "$IMG_DIR" $(cut -d' ' -f1 "$WORK/stop.txt") >"$WORK/stop-figure.txt"
read -r s0 _ < <(sed -n 1p "$WORK/stop-figure.txt")
read -r s1 _ < <(sed -n 2p "$WORK/stop-figure.txt")
[ "$s0" != none ] && [ "$s0" = "$s1" ] || fail "after releasing Right the figure is at x $s0, then $s1"
ok "released Right stops the figure at x $s0"

quit_with_escape "$win"
ok "Escape ends the game with status 0"
