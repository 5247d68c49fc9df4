#!/usr/bin/env bash
# The display goes away under a running game twenty times (its X server killed, as when the
# session ends or the server crashes): each run must end within a second with exit code 4 and
# one line on standard error, its game record and key recording complete up to their last line.
# Usage: display_lost_e2e.sh BUILD_DIR. Exit 0 passed, 1 failed, 77 skipped (tools missing).
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
game=$build/rubavec
data=$(cd "$here/../../data" && pwd)
runs=${RUBAVEC_DISPLAY_RUNS:-20}

for tool in Xvfb timeout; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$game" ] || { echo "skipped: $game is not built"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${KEEP_E2E:-}" ]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY
echo 'Esc "o"' >"$work/demo.keys"  # past the help shown at the start, into the demo
for run in $(seq "$runs"); do
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display=
    read -r -t 15 display <&"$display_fd" || { fail "run $run: Xvfb did not start"; break; }
    exec {display_fd}<&-
    rm -f "$work/record.txt" "$work/keys.txt"
    # A spinning program is stopped after 10 seconds (exit 137), and the check below fails.
    (cd "$data" && DISPLAY=:$display exec timeout -s KILL 10 "$game" --seed=41 \
        --keys="$work/demo.keys" --record="$work/record.txt" --record-keys="$work/keys.txt" \
        </dev/null) >"$work/out.txt" 2>"$work/err.txt" &
    game_pid=$!
    deadline=$((SECONDS + 15))
    until grep -q "^throw" "$work/record.txt" 2>/dev/null || [ $SECONDS -ge $deadline ]; do
        sleep 0.05
    done
    grep -q "^throw" "$work/record.txt" 2>/dev/null || fail "run $run: the demo did not start"
    # At another moment of the demo each run; the server ends politely or is killed outright.
    sleep "0.$((run * 7 % 10))"
    signal=TERM
    [ $((run % 2)) = 0 ] && signal=KILL
    start=$(date +%s%N)
    kill -"$signal" "$xvfb_pid"
    { wait "$game_pid"; } 2>/dev/null  # the shell's note of the killed server goes too
    code=$?
    took=$((($(date +%s%N) - start) / 1000000))
    game_pid=
    { wait "$xvfb_pid"; } 2>/dev/null
    xvfb_pid=
    lines=$(wc -l <"$work/err.txt")
    echo "run $run (server sent SIG$signal): exit $code after $took ms"
    [ "$code" = 4 ] || fail "run $run: exit code $code, not 4: $(cat "$work/err.txt")"
    [ "$took" -lt 1000 ] || fail "run $run: the program took $took ms to end"
    [ "$lines" = 1 ] && grep -q 'display was lost' "$work/err.txt" ||
        fail "run $run: standard error said '$(cat "$work/err.txt")'"
    for file in record.txt keys.txt; do
        [ -s "$work/$file" ] && [ -z "$(tail -c 1 "$work/$file")" ] ||
            fail "run $run: $file does not end with a whole line"
    done
done

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "display loss test passed: $runs runs"
