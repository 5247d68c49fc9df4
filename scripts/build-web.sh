#!/usr/bin/env bash
# Builds the page with Debian's emscripten into build-web/page/ (a folder of static files) and
# the headless program for node into build-web/rubavec-node.js. RUBAVEC_WERROR=ON makes
# warnings errors, as test.sh does in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# The code compiled for speed (-O2: at -Os the page's demo games ran four times slower, as the
# C++ library's small functions stayed calls, each made resumable by Asyncify) and linked for
# size, with link-time optimisation (a tenth smaller again).
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -flto -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-Os -flto" \
    -DRUBAVEC_WERROR="${RUBAVEC_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"${RUBAVEC_JOBS:-$(nproc)}"
