#!/usr/bin/env bash
# ballshoot played with real keys: the title picture, then Right starts the
# game with the score line "Stage 1 - Punkte: 0"; the balls move; a shot fired
# with Left held and Right hit is seen rising above where the player stood;
# shots fired at the balls raise the points; Escape ends the game with status
# 0. Every check reads end states and changes that cannot be missed; how fast
# anything moves, frame by frame, is the headless tests' business.
source "$(dirname "$0")/lib.sh"
use_game ballshoot
source "$(dirname "$0")/lib_ballshoot.sh"

# stopped_score NAME: reads the score line while the game is stopped (SIGSTOP);
# the screenshot then shows frame PRESENTS or PRESENTS + 1 (presented, not yet
# traced).
stopped_score() {
    kill -STOP "$GAME_PID"
    trace_read
    score_text "$1"
    kill -CONT "$GAME_PID"
}

# stopped_shot NAME: a screenshot taken while the game is stopped.
stopped_shot() {
    kill -STOP "$GAME_PID"
    shot "$1"
    kill -CONT "$GAME_PID"
}

start_xvfb 1024x768

# The first ball starts at x 100 and moves 3 px a frame: in its first 60
# frames its box stays left of x 304, so it cannot touch the player (at x 320
# or right of it) and cost a point. It covers the score line at first and is
# below it from frame 16 on. A screenshot that this script could not take
# within those frames proves nothing, and the game is started again.
end=$(deadline $((3 * DEADLINE)))
until
    start_game
    wait_window
    wait_title
    start_play
    first=$MATCH_PRESENTS
    wait_presents 20 "$first"
    stopped_score start
    [ $((PRESENTS + 1 - first)) -le 60 ]
do
    echo "note: the score line was read $((PRESENTS - first)) frames into the game; again"
    quit_with_escape
    past "$end" && fail "this script was held up too long to read the first score line, in every attempt"
done
[ "$SCORE_TEXT" = "Stage 1 - Punkte: 0" ] ||
    fail "the score line at the start reads \"$SCORE_TEXT\", expected \"Stage 1 - Punkte: 0\""
ok "Right on the title starts the game: \"$SCORE_TEXT\""

# At least one frame lies between the two screenshots, and a ball moves 3 px
# sideways and turns in every frame; nothing else moves while no key is held.
shot moving-1
wait_presents 2
shot moving-2
cmp -s "$WORK/moving-1.png" "$WORK/moving-2.png" && fail "the picture is the same two frames later"
ok "the balls move"

# One shot: Left held, Right hit. It starts 24 px right of the player's left
# edge, which is on the 16 px grid, and its top goes up from 336 in steps of
# 10 px a frame. It may be missed (hit by a ball, already too high, behind a
# ball): then another.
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
end=$(deadline $((3 * DEADLINE)))
until
    focus "$WIN"
    trace_mark
    key_down Left
    trace_wait '^key down 37$'
    press Right
    trace_wait '^key up 39$'
    key_up Left
    trace_wait '^key up 37$'
    stopped_shot rise-1
    wait_presents 2
    stopped_shot rise-2
    rising
do
    past "$end" && fail "no shot was seen rising in $((3 * DEADLINE)) s of firing"
done
ok "a shot rises above where the player stood ($RISE)"

# Left held walks the player to the left wall, Right hit fires: a stream of
# shots at x 24, which every ball meets as it turns at that wall. Points come
# only from hits (a ball touching the player takes them away).
focus "$WIN"
trace_mark
key_down Left
trace_wait '^key down 37$'
end=$(deadline $((3 * DEADLINE)))
while :; do
    press Right
    trace_wait '^key up 39$'
    wait_presents 1
    score_text score
    [[ $SCORE_TEXT =~ $SCORE_RE ]] && [ "${BASH_REMATCH[2]}" -gt 0 ] && break
    past "$end" && fail "no points within $((3 * DEADLINE)) s of shooting (score line \"$SCORE_TEXT\")"
done
key_up Left
trace_wait '^key up 37$'
ok "shots at the balls raise the points: \"$SCORE_TEXT\""

quit_with_escape
ok "Escape ends the game with status 0"
