#!/usr/bin/env bash
# ballshoot's window has a 640 × 480 client area at desktop (32, 32), its
# title, a fixed size, a frame that moves and closes but has no minimise,
# maximise or resizing, and the arrow pointer; it shows the title picture, a
# window manager's close request leaves the game running, and Left on the
# title ends it with status 0, the window gone. With SDL_AUDIODRIVER naming a
# driver that does not exist, the game says so in one line and plays on
# silently: Right on the title starts the game, Escape ends it with status 0.
source "$(dirname "$0")/lib.sh"
use_game ballshoot
source "$(dirname "$0")/lib_ballshoot.sh"

start_xvfb 1024x768
start_game
wait_window
wait_title
ok "the title picture shown"
check_window "$WIN" 640 480 32 32
check_motif "$WIN" "move close" "border title menu"
wait_arrow
check_close_ignored
wait_title

focus "$WIN"
press Left
wait_exit "$GAME_PID" || fail "$GAME still runs $DEADLINE s after Left on the title"
[ "$STATUS" -eq 0 ] || fail "$GAME ended with status $STATUS after Left on the title (expected 0)"
probe find "$TITLE" && fail "the window is still there after the end"
ok "Left on the title ends the game with status 0 and closes the window"

export SDL_AUDIODRIVER=no-such-driver
start_game
wait_window
wait_title
start_play
read_score
ok "without a sound driver: title, then the game (\"$SCORE_TEXT\")"
quit_with_escape
lines=$(wc -l <"$WORK/game.err")
[ "$lines" -eq 1 ] && grep -q '^no sound output' "$WORK/game.err" ||
    fail "expected one line saying there is no sound output, got $lines: $(head -c 2000 "$WORK/game.err")"
ok "without a sound driver Escape ends the game with status 0, after: $(cat "$WORK/game.err")"
