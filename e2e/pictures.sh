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
    local folder message
    folder="$WORK/copy-$2-$(basename "$1")"
    copy_program "$folder"
    break_file "$folder" "$1" "$2"
    run_refused "$1 $2" "$WORK" "$folder/$GAME"
    message=$(head -c 2000 "$WORK/err.txt")
    grep -qF "$1" "$WORK/err.txt" || fail "$1 $2: message does not name the file: $message"
    ok "$1 $2: status $STATUS: $message"
    rm -rf "$folder"
}

start_xvfb 1024x768
if [ "$kind" = too_small ]; then
    # Whole cells: 2 across in one row, 1 across in two rows, 2 × 1 with a short row.
    for size in 74x21 25x62 50x41; do expect_refused img/walk.png "$size"; done
else
    for picture in "${pictures[@]}"; do expect_refused "$picture" "$kind"; done
fi
