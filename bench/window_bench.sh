#!/usr/bin/env bash
# Measures the game in a window beside DOSBox on a private Xvfb display: start to first frame,
# peak resident memory and idle CPU (build/bench/bench_window). Options after the build
# directory go to Google Benchmark (e.g. --benchmark_filter=Idle).
# Usage: bench/window_bench.sh [BUILD_DIR] [benchmark options]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
source "$(dirname "$0")/../scripts/deps.sh"
install_packages xvfb dosbox
xvfb_pid=
# Xvfb keeps its screen in a file there, which the benchmark reads to see a window's picture
# without asking the display for it.
screen_dir=$(mktemp -d /dev/shm/rubavec-bench.XXXXXX 2>/dev/null || mktemp -d)
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$screen_dir"
}
trap cleanup EXIT

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -fbdir "$screen_dir" -nolisten tcp -noreset \
    >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 15 display <&"$display_fd"
exec {display_fd}<&-
export DISPLAY=:$display
export BENCH_XVFB_SCREEN=$screen_dir/Xvfb_screen0
unset WAYLAND_DISPLAY
"$build/bench/bench_window" "$@"
