#!/usr/bin/env bash
# The figure appears at x 220, falls and comes to rest on the top row; held
# Right walks it right at about 4 px a frame (~120 px/s at ~30 frames/s) and
# releasing Right stops it; Escape ends the game with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768
start_game
win=$(wait_started) || exit 1
rest_y=$("$SCENE_CHECK" rest-y "$IMG_DIR" 220) || fail "cannot work out the resting row"

# The fall takes about a third of a second from the first scene: shoot fast,
# in rounds until the figure has stayed put for a while.
: >"$WORK/seen.txt"
for round in $(seq 10); do
    "$X11PROBE" shots "$win" "$WORK/fall$round" 20 25 >"$WORK/fall.txt" ||
        fail "screenshots failed"
    mapfile -t shots < <(cut -d' ' -f1 "$WORK/fall.txt")
    "$SCENE_CHECK" figure "$IMG_DIR" "${shots[@]}" | grep -v none >>"$WORK/seen.txt"
    [ "$(tail -n 5 "$WORK/seen.txt" | awk -v rest="$rest_y" '$2 == rest' | wc -l)" -eq 5 ] && break
done
[ -s "$WORK/seen.txt" ] || fail "the figure never appeared"
report="positions seen (x y cell dir): $(tr '\n' ';' <"$WORK/seen.txt")"

awk -v rest="$rest_y" '
    $1 != 220 || $4 != 1 { print "at x " $1 " facing " $4 ", expected x 220 facing right"; bad = 1 }
    NR > 1 && $2 < last && last <= rest { print "rose from " last " to " $2 " while falling"; bad = 1 }
    $2 != rest && $2 % 4 != 0 { print "at y " $2 ": not a whole number of 4 px falls from 0"; bad = 1 }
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
timeout 5 xdotool keydown Right || fail "xdotool keydown failed"
sleep 0.3
"$X11PROBE" shots "$win" "$WORK/walk" 30 25 >"$WORK/walk.txt"
shots_ok=$?
timeout 5 xdotool keyup Right
[ "$shots_ok" -eq 0 ] || fail "screenshots failed"
mapfile -t shots < <(cut -d' ' -f1 "$WORK/walk.txt")
"$SCENE_CHECK" figure "$IMG_DIR" "${shots[@]}" |
    paste -d' ' - <(cut -d' ' -f2 "$WORK/walk.txt") >"$WORK/walked.txt"
# Lines: x y cell dir time_ms. Shots come faster than frames, so from one
# shot to the next the figure moves 0 or 4 px (8 when a shot was late).
read -r x0 x1 dt steps < <(awk '
    $1 == "none" { print "none"; exit }
    NR == 1 { first = $1; t0 = $5 }
    NR > 1 { d = $1 - last; if (d < 0 || d % 4 != 0 || $4 != 1) bad = 1; if (d == 4) fours++ }
    { last = $1; t1 = $5 }
    END { if (bad) fours = "bad"; print first, last, t1 - t0, fours + 0 }' "$WORK/walked.txt")
report="x and time per shot: $(awk '{ printf "%s@%s ", $1, $5 }' "$WORK/walked.txt")"
[ "$x0" != none ] || fail "figure not found while walking; $report"
[ "$steps" != bad ] && [ "$steps" -ge 5 ] ||
    fail "held Right should move the figure right by 4 px a frame; $report"
speed=$(((x1 - x0) * 1000 / dt))
[ "$speed" -le 200 ] || fail "walked $((x1 - x0)) px in $dt ms: $speed px/s, faster than ~30 frames/s; $report"
# Sanitizer builds draw too slowly for the lower bound.
[ -n "${E2E_SANITIZED:-}" ] || [ "$speed" -ge 60 ] ||
    fail "walked $((x1 - x0)) px in $dt ms: $speed px/s, expected about 120; $report"
ok "held Right walks 4 px a frame, $speed px/s (x $x0 -> $x1 in $dt ms)"

sleep 0.2
"$X11PROBE" shots "$win" "$WORK/stop" 2 300 >"$WORK/stop.txt" || fail "screenshots failed"
mapfile -t shots < <(cut -d' ' -f1 "$WORK/stop.txt")
"$SCENE_CHECK" figure "$IMG_DIR" "${shots[@]}" >"$WORK/stop-figure.txt"
read -r s0 _ < <(sed -n 1p "$WORK/stop-figure.txt")
read -r s1 _ < <(sed -n 2p "$WORK/stop-figure.txt")
[ "$s0" != none ] && [ "$s0" = "$s1" ] || fail "after releasing Right the figure is at x $s0, then $s1"
ok "released Right stops the figure at x $s0"

quit_with_escape "$win"
ok "Escape ends the game with status 0"
