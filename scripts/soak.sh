#!/usr/bin/env bash
# Soak: ballshoot built with AddressSanitizer and UBSan, played under a
# private Xvfb with random keys for SECONDS (default 60): presses, holds and
# releases of Left, Right and both, never Escape. At the end the game must
# still run, end on Escape with status 0 (LeakSanitizer checks it then), and
# its resident memory must not have grown from the warm-up on.
#
# Left held on the wait screen after a cleared stage ends the game with
# status 0: such an end is counted and the game started again. Any other end (a non-zero status, a signal), a sanitizer
# report on stderr, a game that stops presenting frames, or memory growth
# fails the soak.
#
#   scripts/soak.sh [SECONDS [SEED]]
# The keys come from a generator seeded with SEED (or SOAK_SEED; by default
# the clock); the seed is printed, so a run's keys can be played again.
# SOAK_BUILD_DIR: the sanitizer build (default build/asan, as scripts/test.sh
# makes it); configured and built here when it is missing.
set -uo pipefail

seconds=${1:-60}
seed=${2:-${SOAK_SEED:-$(date +%s)}}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 10 ] || ! [[ "$seed" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [SECONDS (10 or more) [SEED]]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOAK_BUILD_DIR:-$root/build/asan}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAMES_SANITIZE=ON >/dev/null ||
        exit 1
fi
grep -q '^GAMES_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" ||
    { echo "soak: $build is not a sanitizer build (GAMES_SANITIZE)" >&2; exit 1; }
cmake --build "$build" --target ballshoot x11probe || exit 1

export BALLSHOOT="$build/ballshoot/ballshoot" X11PROBE="$build/e2e/x11probe"
# shellcheck source=../e2e/lib.sh
source "$root/e2e/lib.sh"
use_game ballshoot

# A report aborts the game (a signal) and is on its stderr. ASan keeps freed
# blocks in a quarantine to catch late uses; by default it may hold 256 MB,
# which would grow the resident size by all that the game frees (the score
# line's text, every frame) for hours. 1 MB still holds many frames' worth.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/e2e/lsan.supp:print_suppressions=0"
SANITIZER_REPORT='ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer|WARNING: [A-Za-z]*Sanitizer'

# Memory: the resident size of a game once it has played for the warm-up
# (its allocator, caches and ASan's shadow fill in first), against its size
# at the end. Under ASan the size still creeps by 1 to 2 MB over the first
# minutes and then levels off, so up to 8 MB of growth is allowed: a real
# leak shows over a longer run (one small block a frame is about 14 MB an
# hour).
WARM_UP=$((seconds / 4 > 60 ? 60 : seconds / 4))  # seconds
MARGIN_KB=8192

echo "soak: ballshoot for $seconds s, seed $seed (replay: $0 $seconds $seed)"
RANDOM=$seed

starts=0 restarts=0 actions=0 compared=0 worst_growth=0
PLAY_FROM='' WARM_RSS='' LAST_RSS=''

# rss_kb: the game's VmRSS in kB into RSS; false once the game has ended.
# The file is read in one go: read line by line it may change between the
# lines (its lengths with it) and lose one.
rss_kb() {
    RSS=
    running "$GAME_PID" || return 1
    RSS=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$GAME_PID/status" 2>/dev/null)
    [ -n "$RSS" ] || running "$GAME_PID" || return 1
    [ -n "$RSS" ] || fail "cannot read the resident size of $GAME (pid $GAME_PID)"
}

# compare_memory FROM TO: fails on growth past the margin.
compare_memory() {
    local growth=$(($2 - $1))
    compared=$((compared + 1))
    [ "$growth" -gt "$worst_growth" ] && worst_growth=$growth
    [ "$growth" -le "$MARGIN_KB" ] ||
        fail "resident memory grew from $1 kB after the warm-up to $2 kB (more than $MARGIN_KB kB; seed $seed)"
}

no_report() {
    grep -Eq "$SANITIZER_REPORT" "$WORK/game.err" &&
        fail "sanitizer report (seed $seed):"$'\n'"$(head -c 6000 "$WORK/game.err")"
    return 0
}

release_all() {
    key_up Left
    key_up Right
}

# A new game, taken past its title with Right.
start_soak_game() {
    release_all
    start_game
    starts=$((starts + 1))
    wait_window
    focus "$WIN"
    trace_mark
    press Right
    trace_wait '^key down 39$'
    PLAY_FROM=$(now_us) WARM_RSS='' LAST_RSS=''
}

# The game ended by itself: only status 0 (Left held on the wait screen) is
# an end of play, and then a new game starts.
ended() {
    wait_exit "$GAME_PID" || fail "$GAME neither runs nor ends"
    no_report
    [ "$STATUS" -eq 0 ] || fail "$GAME ended with status $STATUS (seed $seed, after $actions actions)"
    [ -n "$WARM_RSS" ] && [ -n "$LAST_RSS" ] && compare_memory "$WARM_RSS" "$LAST_RSS"
    restarts=$((restarts + 1))
    echo "note: the game ended with status 0 (Left held on the wait screen), again"
    start_soak_game
}

# pick N: a number from 0 to N - 1 into R (in this shell, so the sequence
# follows the seed).
pick() { R=$((RANDOM % $1)); }

# One random action; false when the game ended during it. A game that stops
# presenting frames has hung, and presents_or_end fails the soak then.
act() {
    local keys=(Left Right) key other n k
    pick 2
    key=${keys[R]} other=${keys[1 - R]}
    pick 40
    n=$((R + 1))
    pick 7
    case $R in
        0) press "$key" && presents_or_end 1 ;;
        1)  # hold one key
            key_down "$key"
            presents_or_end "$n" || return 1
            key_up "$key"
            ;;
        2)  # hold both, released in either order
            key_down "$key"
            key_down "$other"
            presents_or_end "$n" || return 1
            key_up "$other"
            pick 4
            presents_or_end "$R" || return 1
            key_up "$key"
            ;;
        3 | 4)  # fire: one key held, the other hit a few times
            key_down "$key"
            pick 5
            for ((k = 0; k <= R; k++)); do
                press "$other"
                presents_or_end 1 || return 1
            done
            key_up "$key"
            ;;
        5) presents_or_end "$n" ;;
        6)  # two keys pressed together, then one let go while the other is held
            key_down "$key"
            key_down "$other"
            key_up "$key"
            presents_or_end "$n" || return 1
            key_up "$other"
            ;;
    esac
}

start_xvfb 1024x768
start_soak_game
end_at=$(($(now_us) + seconds * 1000000))
# Played until the time is up and the memory of at least one game is known.
until [ "$(now_us)" -ge "$end_at" ] && { [ "$compared" -gt 0 ] || [ -n "$WARM_RSS" ]; }; do
    if ! act; then
        ended
        continue
    fi
    actions=$((actions + 1))
    rss_kb || { ended; continue; }
    LAST_RSS=$RSS
    [ -z "$WARM_RSS" ] && [ $(($(now_us) - PLAY_FROM)) -ge $((WARM_UP * 1000000)) ] && WARM_RSS=$RSS
done

release_all
game_running "the soak came to its end"
[ -n "$WARM_RSS" ] && compare_memory "$WARM_RSS" "$LAST_RSS"
# Escape ends the game from a frame of the game loop; Right held takes it
# there from the title or the wait screen.
focus "$WIN"
press Escape
key_down Right
wait_exit "$GAME_PID" || fail "$GAME still runs $DEADLINE s after Escape"
key_up Right
no_report
[ "$STATUS" -eq 0 ] || fail "$GAME ended with status $STATUS after Escape (seed $seed)"
echo "soak: passed: $seconds s, seed $seed, $actions actions, $starts games ($restarts ended by the wait screen)," \
    "resident memory ${WARM_RSS:-?} kB after the warm-up, $LAST_RSS kB at the end (most growth $worst_growth kB)"
