#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs every test: first a
# formatting check, a plain build (each test program also once more in one process, its tests
# shuffled), the page in headless Chromium, then the Debian package (lintian, and the unpacked
# game run from elsewhere), the same suite under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
#   RUBAVEC_CHECKS=quick ./test.sh     the plain build, its tests and the page only
#   RUBAVEC_FUZZ_SECONDS=N             time per fuzz target (default 45)
#   RUBAVEC_FUZZ_SEED=N                the fuzzers' random seed (default 1, so runs repeat)
#   RUBAVEC_SHUFFLE_SEED=N             the order of the shuffled run (default: a new one each time)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
if [ "${RUBAVEC_CHECKS:-all}" = "quick" ]; then
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
else
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" \
        "${PACKAGE_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"
fi

echo "== Formatting (clang-format --dry-run --Werror)"
find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort |
    xargs clang-format --dry-run --Werror ||
    { echo "formatting differs: run clang-format -i on the files named above"; exit 1; }

jobs="$(nproc)"
passed=0
# Runs ctest and adds its passed tests to the count printed at the end.
run_ctest() {
    local log
    log=$(mktemp)
    ctest "$@" --output-on-failure -j"$jobs" | tee "$log"
    local count
    count=$(grep -c '   Passed ' "$log" || true)
    passed=$((passed + count))
    rm -f "$log"
}
# Stops the run with the count so far when any of COUNT checks failed.
stop_if_failed() {
    if [ "$1" -ne 0 ]; then
        echo "tests: $passed passed, $1 failed"
        exit 1
    fi
}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -G Ninja -DRUBAVEC_WERROR=$werror -DRUBAVEC_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
run_ctest --test-dir build

# ctest gives every test a process of its own; each test program runs once more as a whole,
# three times over, its tests in a shuffled order, so that a test that needs another's
# leftovers, or leaves something behind that changes the next round, fails.
shuffle_seed="${RUBAVEC_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
echo "== Each test program in one process, three rounds shuffled with seed $shuffle_seed" \
    "(RUBAVEC_SHUFFLE_SEED=$shuffle_seed repeats it)"
mkdir -p build/shuffled
shuffle_pids=()
shuffle_programs=()
for program in build/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    name="$(basename "$program")"
    "$program" --gtest_repeat=3 --gtest_shuffle --gtest_random_seed="$shuffle_seed" \
        >"build/shuffled/$name.log" 2>&1 &
    shuffle_pids+=($!)
    shuffle_programs+=("$name")
done
shuffle_failed=0
for i in "${!shuffle_pids[@]}"; do
    name="${shuffle_programs[$i]}"
    if wait "${shuffle_pids[$i]}"; then
        passed=$((passed + 1))
        echo "$name shuffled: $(grep -o '[0-9]* tests\? from .* ran' "build/shuffled/$name.log" |
            tail -1), three times"
    else
        echo "$name FAILED shuffled with seed $shuffle_seed:"
        grep -E '^\[  FAILED  \]|Failure' "build/shuffled/$name.log" | head -40
        shuffle_failed=$((shuffle_failed + 1))
    fi
done
stop_if_failed $shuffle_failed

echo "== The page in headless Chromium"
RUBAVEC_JOBS=$jobs scripts/build-web.sh >/dev/null
status=0
tests/e2e/web_e2e.py build build-web || status=$?
if [ $status -eq 0 ]; then
    passed=$((passed + 1))
elif [ $status -ne 77 ]; then
    stop_if_failed 1
fi
if [ "${RUBAVEC_CHECKS:-all}" = "quick" ]; then
    echo "tests: $passed passed, 0 failed"
    exit 0
fi

echo "== Debian package"
scripts/package.sh
scripts/check_package.sh build-package/rubavec_*.deb
passed=$((passed + 1))

# Clang 16: clang 14 crashes on the code page's literal operator in some initialisers.
# Any sanitizer report stops the program that made it, so the test fails.
sanitize="detect_leaks=1:abort_on_error=1"
export ASAN_OPTIONS=$sanitize
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-16

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
CC=clang-16 CXX=clang++-16 cmake -S . -B build-asan -G Ninja -DRUBAVEC_WERROR=$werror \
    -DRUBAVEC_TESTS=ON -DRUBAVEC_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
run_ctest --test-dir build-asan -E '^WindowEndToEnd$'
# The window test's system libraries (X11, loaded by SDL at run time) are unloaded before the
# leak check, so their leaks can be neither traced nor suppressed: leaks are not checked there.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    run_ctest --test-dir build-asan -R '^WindowEndToEnd$'

echo "== Fuzzing"
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DRUBAVEC_WERROR=$werror \
    -DRUBAVEC_TESTS=OFF -DRUBAVEC_SDL=OFF -DRUBAVEC_FUZZ=ON \
    -DRUBAVEC_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz -j"$jobs"
seconds="${RUBAVEC_FUZZ_SECONDS:-45}"
seed="${RUBAVEC_FUZZ_SEED:-1}"
rm -rf build-fuzz/runs
mkdir -p build-fuzz/runs
pids=()
targets=()
# Every target of fuzz/NAME.cpp at once, each with a fresh working corpus, seeded from the
# committed fuzz/corpus/NAME/ when there is one.
for source in fuzz/*.cpp; do
    name="$(basename "$source" .cpp)"
    mkdir -p "build-fuzz/runs/$name"
    corpus=()
    [ -d "fuzz/corpus/$name" ] && corpus=("fuzz/corpus/$name")
    build-fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -seed="$seed" -timeout=20 \
        -rss_limit_mb=2048 -artifact_prefix="build-fuzz/runs/$name-" "build-fuzz/runs/$name" \
        "${corpus[@]}" >"build-fuzz/runs/$name.log" 2>&1 &
    pids+=($!)
    targets+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        passed=$((passed + 1))
        echo "fuzz_${targets[$i]}: $(grep -o 'Done [0-9]* runs' "build-fuzz/runs/${targets[$i]}.log")"
    else
        echo "fuzz_${targets[$i]} FAILED; the input is build-fuzz/runs/${targets[$i]}-*:"
        tail -40 "build-fuzz/runs/${targets[$i]}.log"
        failed=$((failed + 1))
    fi
done
stop_if_failed $failed
echo "tests: $passed passed, 0 failed"
