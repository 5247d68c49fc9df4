#!/usr/bin/env bash
# Builds the game and starts it in a window. Options are passed on (see --help).
#   ./play.sh --web [PORT]   builds the page instead and serves it on 127.0.0.1 (port 8000)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

# quietly WHAT COMMAND...: runs a build that says nothing when all is up to date, one line
# while it builds, and its messages only when it fails.
quietly() {
    local what="$1"
    shift
    local log
    log="$(mktemp)"
    if ! "$@" 2>&1 | tee "$log" |
        awk -v what="$what" '/^\[[0-9]+\/[0-9]+\]/ && !/globbed/ && !shown { print "Building " what "..."; shown = 1 }'
    then
        cat "$log"
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}

if [ "${1:-}" = "--web" ]; then
    install_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    quietly "the page" scripts/build-web.sh
    port="${2:-8000}"
    echo "The game is at http://127.0.0.1:$port/ (options in the address: ?adapter=ega&seed=5&mute=1)"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
fi
install_packages "${BUILD_PACKAGES[@]}"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DRUBAVEC_TESTS=OFF >/dev/null
quietly "the game" cmake --build build --target rubavec
cd data
exec ../build/rubavec "$@"
