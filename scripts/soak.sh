#!/usr/bin/env bash
# Plays seeded demo games headless on every adapter the game runs on and checks each of them
# (board invariants at every throw, the record replayed against the rules, a clean board at the
# end, nothing left allocated). One process per adapter, side by side; each is measured with
# /usr/bin/time -v.
#   scripts/soak.sh [GAMES] [FIRST_SEED]      defaults: 10000 games from seed 1
#   SOAK_BUILD=DIR                            build folder (default build)
#   SOAK_MODES=all                            every game mode in turn, not only the demo
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" time

games="${1:-10000}"
seed="${2:-1}"
build="${SOAK_BUILD:-build}"
cmake -S . -B "$build" -G Ninja -DRUBAVEC_TESTS=ON >/dev/null
cmake --build "$build" --target bench_soak >/dev/null

adapters=(vga ega ega64 egamono herc mcga)
share=$(( (games + ${#adapters[@]} - 1) / ${#adapters[@]} ))
logs="$build/soak"
rm -rf "$logs"
mkdir -p "$logs"
start=$(date +%s.%N)
pids=()
for i in "${!adapters[@]}"; do
    /usr/bin/time -v -o "$logs/${adapters[$i]}.time" "$build/bench/bench_soak" \
        --adapter="${adapters[$i]}" --games="$share" --seed=$(( seed + i * share )) \
                --data=data/ ${SOAK_MODES:+--modes="$SOAK_MODES"} >"$logs/${adapters[$i]}.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
done
end=$(date +%s.%N)

peak=0
for a in "${adapters[@]}"; do
    tail -1 "$logs/$a.log"
    rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$logs/$a.time")
    echo "  $a: peak resident memory ${rss} KiB"
    [ "${rss:-0}" -gt "$peak" ] && peak="$rss"
done
total=$(( share * ${#adapters[@]} ))
awk -v n="$total" -v s="$start" -v e="$end" -v p="$peak" 'BEGIN {
    printf "soak: %d games in %.1f s wall time, %.1f games/s over %d processes; peak resident memory %d KiB per process\n",
        n, e - s, n / (e - s), 6, p }'
[ "$failed" -eq 0 ] || { echo "soak FAILED: see $logs/*.log"; exit 1; }
