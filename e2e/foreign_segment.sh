#!/usr/bin/env bash
# foreign_segment.sh local|tcp: the X server and the game share the X socket
# but not the IPC namespace, and the server's namespace holds a shared memory
# segment with the id the game's first segment would get there (0). The game
# must show its own frames, never that segment's green and magenta bands:
# ballshoot's title picture shows exactly, and Left ends it with status 0.
# "local" reaches the server through its socket (the game's shared frame),
# "tcp" through 127.0.0.1 (no shared frame; SDL's window surface would attach
# its segment by id there). Needs root for the namespaces; skipped otherwise.
if [ -z "${E2E_OWN_IPC_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -ne 0 ] || ! unshare --ipc true 2>/dev/null; then
        echo "SKIP: needs root and unshare --ipc for a second IPC namespace"
        exit 77
    fi
    # The server's namespace: a fresh one, where the first segment is id 0.
    E2E_OWN_IPC_NAMESPACE=1 exec unshare --ipc bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
use_game ballshoot
source "$(dirname "$0")/lib_ballshoot.sh"
route=$1

case "$route" in
    local) start_xvfb 1024x768 ;;
    tcp) start_xvfb 1024x768 -listen tcp ;;
    *) fail "unknown route $route" ;;
esac
segment=$("$X11PROBE" segment $((4 << 20))) || fail "cannot make the foreign segment"
[ "$segment" = 0 ] || fail "the foreign segment got id $segment, not 0"
ok "a 4 MiB segment with id 0 in the server's IPC namespace"

export GAME_DISPLAY=$DISPLAY GAME_PROGRAM=$PROGRAM
[ "$route" = tcp ] && GAME_DISPLAY="127.0.0.1$DISPLAY"
# The game in an IPC namespace of its own, as the same process.
cat >"$WORK/other-namespace" <<'EOF'
#!/bin/sh
DISPLAY=$GAME_DISPLAY exec unshare --ipc "$GAME_PROGRAM"
EOF
chmod +x "$WORK/other-namespace"
start_game "$WORK/other-namespace"
wait_window
wait_title
ok "its own title picture in the window, over $GAME_DISPLAY"

focus "$WIN"
press Left
wait_exit "$GAME_PID" || fail "$GAME still runs $DEADLINE s after Left on the title"
[ "$STATUS" -eq 0 ] || fail "$GAME ended with status $STATUS (expected 0): $(head -c 2000 "$WORK/game.err")"
ok "Left on the title ends it with status 0"
