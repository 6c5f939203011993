#!/usr/bin/env bash
# ballshoot played with real keys: the title picture, then Right starts the
# game with the score line "Stage 1 - Punkte: 0"; a shot fired with Left held
# and Right hit is seen rising above where the player stands; shots fired at
# the balls raise the points; the balls move; Escape ends the game with
# status 0. How fast anything moves, frame by frame, is the headless tests'
# business.
#
# The first checks need the game at known frames of its start, so the game
# stops itself there (TRACE_STOP) and waits for this script, however slow it
# is: counted from the lines of Right going down, the 1st (on the title) stops
# it at once, so that Right is up again before the first frame and the player
# stands at x 320; 20 frames later it stops for the score line; Left's first
# stops it 1 frame later; the 2nd fires the first shot and stops it 12 and 14
# frames later for the rise; each later one, Right pressed again while the
# game is stopped, fires a shot and stops it 3 frames later. The player holds
# both keys from the first shot on, so it stands still: alone, either key
# would walk it as fast as the clock allows.
source "$(dirname "$0")/lib.sh"
use_game ballshoot
source "$(dirname "$0")/lib_ballshoot.sh"

STREAM=30  # the most shots fired at the first ball
TRACE_STOP="key down 39@1+0;key down 39@1+20;key down 37@1+1;key down 39@2+12;key down 39@2+14"
for ((k = 3; k < 3 + STREAM; k++)); do TRACE_STOP+=";key down 39@$k+3"; done

# stopped_at N: waits until the game has stopped itself, N presents after the
# key line waited for last.
stopped_at() {
    wait_stopped
    [ "$PRESENTS" -eq $((MATCH_PRESENTS + $1)) ] ||
        fail "$GAME stopped after present $PRESENTS, expected $((MATCH_PRESENTS + $1))"
}

start_xvfb 1024x768
start_game
wait_window
wait_title
focus "$WIN"
trace_mark
key_down Right
trace_wait '^key down 39$'
stopped_at 0
key_up Right
continue_game

# The first ball starts at x 100 and moves 3 px a frame: in its first 60
# frames its box stays left of x 304, so it cannot touch the player (at x 320)
# nor cover a shot fired from there. It covers the score line at first and is
# below it from frame 16 on.
stopped_at 20
score_text start
[ "$SCORE_TEXT" = "Stage 1 - Punkte: 0" ] ||
    fail "the score line at the start reads \"$SCORE_TEXT\", expected \"Stage 1 - Punkte: 0\""
ok "Right on the title starts the game: \"$SCORE_TEXT\""

# One shot: Left goes down (the frame that takes it moves the player 16 px
# left at most), then Right, and the frame that takes Right fires; with both
# held the player stands still. The shot starts 24 px right of the player's
# left edge, which is on the 16 px grid, and its top goes up from 336 in
# steps of 10 px a frame; by frame 12 it is up in the dark sky, where it
# stands out.
rising() {
    local x1 y1 x2 y2 px
    "$BALLSHOOT_CHECK" shots "$WORK/rise-1.png" "$PROGRAM_DIR" >"$WORK/rise-1.txt" || fail "ballshoot_check shots failed"
    "$BALLSHOOT_CHECK" shots "$WORK/rise-2.png" "$PROGRAM_DIR" >"$WORK/rise-2.txt" || fail "ballshoot_check shots failed"
    read -r px _ < <("$BALLSHOOT_CHECK" player "$WORK/rise-2.png" "$PROGRAM_DIR")
    [ "$px" != none ] || return 1
    while read -r x1 y1; do
        if [ $(((x1 - 24) % 16)) -ne 0 ] || [ "$x1" -lt $((px + 24)) ] ||
            [ $(((336 - y1) % 10)) -ne 0 ] || [ "$y1" -ge 336 ]; then
            continue
        fi
        while read -r x2 y2; do
            if [ "$x2" -eq "$x1" ] && [ "$y2" -lt "$y1" ] && [ $(((y1 - y2) % 10)) -eq 0 ]; then
                RISE="x $x1: top at $y1, then $y2; the player at x $px"
                return 0
            fi
        done <"$WORK/rise-2.txt"
    done <"$WORK/rise-1.txt"
    return 1
}
trace_mark
key_down Left
continue_game
trace_wait '^key down 37$'
stopped_at 1
trace_mark
key_down Right
continue_game
trace_wait '^key down 39$'
stopped_at 12
shot rise-1
continue_game
stopped_at 14
shot rise-2
rising || fail "no shot rising in the screenshots of frames 12 and 14 after firing: $(tr '\n' ';' <"$WORK/rise-1.txt") then $(tr '\n' ';' <"$WORK/rise-2.txt")"
ok "a shot rises above where the player stands ($RISE)"

# More shots from there, one every 3 frames, each a fresh Right with Left held:
# the shots fill the column above the player, so the first ball, which passes
# over it high up, meets one. Points come only from hits.
for ((k = 1; ; k++)); do
    score_text score
    [[ $SCORE_TEXT =~ $SCORE_RE ]] && [ "${BASH_REMATCH[2]}" -gt 0 ] && break
    [ "$k" -le "$STREAM" ] ||
        fail "no points after $STREAM shots at the first ball (score line \"$SCORE_TEXT\")"
    trace_mark
    key_again Right
    continue_game
    trace_wait '^key down 39$'
    stopped_at 3
done
ok "shots at the balls raise the points: \"$SCORE_TEXT\" after $((k - 1)) more shots"
key_up Right
key_up Left
continue_game

# At least one frame lies between the two screenshots, and a ball moves 3 px
# sideways and turns in every frame.
shot moving-1
wait_presents 2
shot moving-2
cmp -s "$WORK/moving-1.png" "$WORK/moving-2.png" && fail "the picture is the same two frames later"
ok "the balls move"

quit_with_escape
ok "Escape ends the game with status 0"
