#!/usr/bin/env bash
# pictures.sh KIND: with one picture missing, empty, truncated or garbage
# (KIND), in a copy of the program folder, the game stops by itself with a
# message naming that file and a non-zero status, not by a signal. KIND
# too_small: img/walk.png is a valid picture that holds fewer than three
# 25 × 21 cells.
source "$(dirname "$0")/lib.sh"
use_game pipewalk
kind=$1

pictures=(img/back.jpg img/map/rechter_ausgang.png img/map/linker_ausgang.png
    img/map/rohr.png img/rohre.png img/bruch.png img/walk.png)

# expect_refused FILE CASE
expect_refused() {
    local folder status message
    folder="$WORK/copy-$2-$(basename "$1")"
    copy_program "$folder"
    break_file "$folder" "$1" "$2"
    # The deadline only tells a hang from a stop.
    (cd "$WORK" && exec timeout -s KILL "$DEADLINE" "$folder/$GAME") \
        >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null
    status=$?
    message=$(head -c 2000 "$WORK/err.txt")
    [ "$status" -ne 137 ] || fail "$1 $2: $GAME still ran after $DEADLINE s"
    [ "$status" -ne 0 ] || fail "$1 $2: status 0"
    [ "$status" -lt 128 ] || fail "$1 $2: ended by a signal (status $status): $message"
    grep -qF "$1" "$WORK/err.txt" || fail "$1 $2: message does not name the file: $message"
    ok "$1 $2: status $status: $message"
    rm -rf "$folder"
}

start_xvfb 1024x768
if [ "$kind" = too_small ]; then
    # Whole cells: 2 across in one row, 1 across in two rows, 2 × 1 with a short row.
    for size in 74x21 25x62 50x41; do expect_refused img/walk.png "$size"; done
else
    for picture in "${pictures[@]}"; do expect_refused "$picture" "$kind"; done
fi
