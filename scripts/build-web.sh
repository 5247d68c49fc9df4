#!/usr/bin/env bash
# Builds the page with Debian's emscripten into build-web/page/ (a folder of static files) and
# the headless program for node into build-web/rubavec-node.js. RUBAVEC_WERROR=ON makes
# warnings errors, as test.sh does in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DRUBAVEC_WERROR="${RUBAVEC_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"${RUBAVEC_JOBS:-$(nproc)}"
