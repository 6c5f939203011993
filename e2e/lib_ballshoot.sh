# shellcheck shell=bash
# Helpers of the ballshoot scripts, on top of lib.sh; sourced after it.
# ballshoot's pictures and sounds lie beside the program (PROGRAM_DIR).
: "${BALLSHOOT_CHECK:?BALLSHOOT_CHECK must name the ballshoot_check helper}"

BALLSHOOT_FILES=(t.jpg bg.jpg sh.png as.png pl.png ex.ogg sh.ogg bgm.ogg)
SCORE_RE='^Stage ([0-9]+) - Punkte: (-?[0-9]+)$'

# copy_ballshoot DIR: the program and its files in DIR, to be broken there.
copy_ballshoot() {
    local file
    mkdir -p "$1"
    cp "$PROGRAM" "$1/"
    for file in "${BALLSHOOT_FILES[@]}"; do cp "$PROGRAM_DIR/$file" "$1/"; done
}

# wait_title: waits until a screenshot shows the title picture, t.jpg.
wait_title() {
    local end
    end=$(deadline)
    until shot title && "$BALLSHOOT_CHECK" title "$WORK/title.png" "$PROGRAM_DIR" >"$WORK/title.txt" 2>&1; do
        game_running "showing the title"
        past "$end" && fail "no screenshot within $DEADLINE s showed t.jpg: $(cat "$WORK/title.txt")"
        nap 0.02
    done
}

# start_play: focuses the window and hits Right on the title; the game loop
# starts with the pass that reads it. MATCH_PRESENTS: the present count when
# the game handled the key, after which every present is a game frame.
start_play() {
    focus "$WIN"
    trace_mark
    press Right
    trace_wait '^key down 39$'
}

# score_text NAME: reads the score line from a screenshot of the top left of
# the window (the dark, starless 220 × 20 pixels behind it), left in
# $WORK/NAME.png; sets SCORE_TEXT.
score_text() {
    shot "$1" 0 0 220 20
    SCORE_TEXT=$("$BALLSHOOT_CHECK" score "$WORK/$1.png") || fail "ballshoot_check score failed"
}

# read_score: waits until the score line reads whole (a ball or a shot passing
# behind it can hide a glyph for a few frames); sets STAGE and POINTS.
read_score() {
    local end
    end=$(deadline)
    while :; do
        score_text score
        if [[ $SCORE_TEXT =~ $SCORE_RE ]]; then
            STAGE=${BASH_REMATCH[1]} POINTS=${BASH_REMATCH[2]}
            return 0
        fi
        game_running "showing the score line"
        past "$end" && fail "the score line never read whole within $DEADLINE s (last: \"$SCORE_TEXT\")"
        nap 0.02
    done
}
