#!/usr/bin/env bash
# Makes the README's screenshots with the game itself, headless: docs/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target rubavec >/dev/null
out=$PWD/docs
keys=$(mktemp)
trap 'rm -f "$keys"' EXIT
shoot() {  # shoot FILE KEYS...: the screen when the script has run dry
    local file=$1
    shift
    printf '%s\n' "$@" >"$keys"
    (cd data && ../build/rubavec --headless --seed=4 --keys="$keys" --screenshot="$file" \
        --shot-folder="$out" \
        2>/dev/null) || true
}
shoot "$out/menu.png" 'Esc'
shoot /dev/null 'Esc "o" wait:20000 shot:'"$out"'/game.png Esc'
shoot "$out/help.png" '"k" Enter'
echo "written: docs/menu.png docs/game.png docs/help.png"
