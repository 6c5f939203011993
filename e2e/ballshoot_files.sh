#!/usr/bin/env bash
# ballshoot_files.sh KIND: with one of ballshoot's pictures and sounds
# missing, empty, garbage or truncated (KIND), in a copy of the program
# folder, the game stops at start by itself: one line naming that file, a
# non-zero status (not a signal), nothing shown but the window's own black
# frames, the window gone and nothing played. KIND too_small: pl.png is a
# valid picture that holds fewer than 16 whole 48 × 64 cells.
source "$(dirname "$0")/lib.sh"
use_game ballshoot
source "$(dirname "$0")/lib_ballshoot.sh"
kind=$1

# expect_refused FILE CASE. The sound goes to SDL's disk driver, whose file
# shows what was played; the driver announces itself on stderr in lines of
# its own ("CRITICAL: ..."), which are left out of the message checked.
expect_refused() {
    local folder message lines trace
    folder="$WORK/copy-$2-$1"
    copy_ballshoot "$folder"
    break_file "$folder" "$1" "$2"
    trace="$folder/trace"
    run_refused "$1 $2" "$WORK" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$folder/sound.raw" \
        GAMES_TRACE="$trace" "$folder/$GAME"
    grep -v '^CRITICAL: .*\(disk i/o audio driver\|Writing to file\)' "$WORK/err.txt" >"$WORK/message.txt"
    message=$(head -c 2000 "$WORK/message.txt")
    lines=$(wc -l <"$WORK/message.txt")
    [ "$lines" -eq 1 ] || fail "$1 $2: expected a one-line message, got $lines lines: $message"
    grep -qF "\"$1\"" "$WORK/message.txt" || fail "$1 $2: message does not name the file: $message"
    grep -q '^present 3$' "$trace" && fail "$1 $2: more was presented than the window's own black frames"
    probe find "$TITLE" && fail "$1 $2: the window is still there after the end"
    [ ! -s "$folder/sound.raw" ] || [ "$(tr -d '\0' <"$folder/sound.raw" | head -c 1 | wc -c)" -eq 0 ] ||
        fail "$1 $2: something was played"
    ok "$1 $2: status $STATUS: $message"
    rm -rf "$folder"
}

start_xvfb 1024x768
if [ "$kind" = too_small ]; then
    # Whole cells: 8 in one row; 7 across in two rows; 8 across with a short second row.
    for size in 384x64 383x128 384x127; do expect_refused pl.png "$size"; done
else
    for file in "${BALLSHOOT_FILES[@]}"; do expect_refused "$file" "$kind"; done
fi
