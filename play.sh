#!/usr/bin/env bash
# Builds the game and starts it in a window. Options are passed on (see --help).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DRUBAVEC_TESTS=OFF >/dev/null
cmake --build build --target rubavec
cd data
exec ../build/rubavec "$@"
