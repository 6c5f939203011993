# Sourced by the play scripts: a work folder, the processes they start
# (ended on exit, by their ids) and a private X server.
#
#   xvfb_session NAME   makes $work, sets the traps, starts Xvfb on a display
#                       number it picks itself and exports DISPLAY; NAME is
#                       the script's, for its messages
# Scripts append every process they start to `started`.

started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}

xvfb_session() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    started+=($!)
    for _ in $(seq 100); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        sleep 0.05
    done
    grep -q '^[0-9]' "$work/display" || {
        cat "$work/xvfb.log" >&2
        echo "$1: Xvfb did not start" >&2
        exit 1
    }
    export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
    unset WAYLAND_DISPLAY
}
