#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs every test: first a
# formatting check, a plain build (each test program also once more in one process, its tests
# shuffled), the page in headless Chromium, then the Debian package (lintian, and the unpacked
# game run from elsewhere), the same suite under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
#   RUBAVEC_CHECKS=quick ./test.sh     the plain build, its tests and the page only
#   RUBAVEC_FUZZ_SECONDS=N             time per fuzz target (default 45)
#   RUBAVEC_FUZZ_SEED=N                the fuzzers' random seeds: target k of fuzz/*.cpp (in
#                                      name order) gets N*1000+k (default N=1, so runs repeat)
#   RUBAVEC_SHUFFLE_SEED=N             the order of the shuffled run (default: a new one each time)
#   RUBAVEC_JOBS=N                     parallel jobs of the builds and ctest (default: every core)
# It prints a line a stage, a failed stage's output in full, the skipped tests with their
# reasons and last "N passed, N failed, N skipped"; each stage's whole output is kept in
# build/logs/STAGE.log.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

logs="$PWD/build/logs"
rm -rf "$logs"
mkdir -p "$logs"
# The most lines a green run prints (HACKING.md, "Tests"); the last stage checks it.
output_bound=40
printed=0
passed=0
failed=0
skipped=0
skips=()

# Prints a line of the run's own output and counts it.
say() {
    echo "$@"
    printed=$((printed + 1))
}

# Prints the summary, last "N passed, N failed, N skipped" alone on its line, and ends the run.
finish() {
    local skip
    [ ${#skips[@]} -eq 0 ] || say "Skipped:"
    for skip in "${skips[@]}"; do say "  $skip"; done
    say "$passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ] && exit 0
    exit 1
}

# stage NAME COMMAND...: runs COMMAND (a program or a function of this script) as one stage,
# its output in build/logs/NAME.log, and prints one line with its count and time. Exit code 0
# passes, 77 skips (the reason is the output's last "skipped: ..." line, else its last line),
# anything else fails: the output is printed in full, less the lines of steps that passed, and
# the run stops. A command that runs several tests writes a line each to the file
# $STAGE_TALLY ("passed NAME", "failed NAME", "skipped NAME: WHY") and the stage counts those.
stage() {
    run_stage test "$@"
}

# build_stage NAME COMMAND...: as stage, for a step that builds rather than tests: it counts no
# test.
build_stage() {
    run_stage build "$@"
}

run_stage() {
    local kind="$1" name="$2"
    shift 2
    local file="${name%%[,(]*}"
    file="${file% }"
    file="${file//[^A-Za-z0-9]/-}"
    local log="$logs/$file.log"
    export STAGE_TALLY="$logs/$file.tally"
    : >"$STAGE_TALLY"
    local start=$SECONDS status
    set +e
    (
        set -e
        "$@"
    ) </dev/null >"$log" 2>&1
    status=$?
    set -e
    local seconds=$((SECONDS - start))
    if [ ! -s "$STAGE_TALLY" ] && [ "$kind" = test ]; then
        case $status in
        0) echo "passed $name" ;;
        77) echo "skipped $name: $(skip_reason "$log")" ;;
        *) echo "failed $name" ;;
        esac >"$STAGE_TALLY"
    fi
    local p f s
    p=$(grep -c '^passed ' "$STAGE_TALLY" || true)
    f=$(grep -c '^failed ' "$STAGE_TALLY" || true)
    s=$(grep -c '^skipped ' "$STAGE_TALLY" || true)
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
    while IFS= read -r line; do skips+=("${line#skipped }"); done < <(grep '^skipped ' "$STAGE_TALLY")
    if [ $status -ne 0 ] && [ $status -ne 77 ] && [ "$f" -eq 0 ]; then
        f=1
        failed=$((failed + 1))
    fi
    local counted
    if [ "$kind" = build ]; then
        counted=done
        [ $status -eq 0 ] || counted=FAILED
    else
        counted="$p passed"
        [ "$p" -ne 0 ] || [ "$f$s" = 00 ] || counted=""
        [ "$f" -eq 0 ] || counted="${counted:+$counted, }$f FAILED"
        [ "$s" -eq 0 ] || counted="${counted:+$counted, }$s skipped"
    fi
    say "$(printf '%-44s %-32s %4d s' "$name" "$counted" "$seconds")"
    if [ "$f" -ne 0 ]; then
        say "---- $name failed; its whole output is $log:"
        grep -vE "$passing_lines" "$log" || true
        grep '^failed ' "$STAGE_TALLY" | sed 's/^failed /FAILED: /' || true
        finish
    fi
}

# The lines of a log that tell of steps and tests that went well: ninja's progress, ctest's
# start, passed and skipped lines and its opening lines.
passing_lines='^\[[0-9]+/[0-9]+\] |   Passed +[0-9.]+ sec$|\*\*\*Skipped +[0-9.]+ sec$|^ +Start +[0-9]+: '
passing_lines+='|^Internal ctest changing into directory|^Test project '

skip_reason() {
    local reason
    reason=$(grep -i '^skipped: ' "$1" | tail -1 | sed 's/^[Ss]kipped: //')
    [ -n "$reason" ] || reason=$(grep -v '^\s*$' "$1" | tail -1)
    echo "${reason:-no reason given}"
}

jobs="${RUBAVEC_JOBS:-$(nproc)}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# The checks of each stage, run as its command; their output goes to the stage's log.

install_all() {
    if [ "${RUBAVEC_CHECKS:-all}" = "quick" ]; then
        install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    else
        install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" \
            "${PACKAGE_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"
    fi
}

check_formatting() {
    find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort |
        xargs clang-format --dry-run --Werror ||
        { echo "formatting differs: run clang-format -i on the files named above"; return 1; }
}

# build_with DIR CMAKE-OPTIONS...: configures and builds DIR.
build_with() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja -DRUBAVEC_WERROR=$werror "$@"
    cmake --build "$dir" -j"$jobs"
}

# run_ctest CTEST-ARGS... [-- SUFFIX]: runs ctest, a tally line for each of its tests (each
# name followed by SUFFIX, to tell the sanitizer build's apart).
run_ctest() {
    local args=() suffix=""
    while [ $# -gt 0 ]; do
        if [ "$1" = "--" ]; then
            suffix="$2"
            break
        fi
        args+=("$1")
        shift
    done
    local report
    report=$(mktemp)
    local status=0
    ctest "${args[@]}" --output-on-failure -j"$jobs" --output-junit "$report" || status=$?
    python3 scripts/ctest_tally.py "$report" "$suffix" >>"$STAGE_TALLY" || status=1
    rm -f "$report"
    return $status
}

# ctest gives every test a process of its own; each test program runs once more as a whole,
# three times over, its tests in a shuffled order, so that a test that needs another's
# leftovers, or leaves something behind that changes the next round, fails.
run_shuffled() {
    mkdir -p build/shuffled
    local pids=() programs=() program name i status=0
    for program in build/test_*; do
        [ -f "$program" ] && [ -x "$program" ] || continue
        name="$(basename "$program")"
        "$program" --gtest_repeat=3 --gtest_shuffle --gtest_random_seed="$shuffle_seed" \
            >"build/shuffled/$name.log" 2>&1 &
        pids+=($!)
        programs+=("$name")
    done
    for i in "${!pids[@]}"; do
        name="${programs[$i]}"
        if wait "${pids[$i]}"; then
            echo "passed $name shuffled" >>"$STAGE_TALLY"
            echo "$name: $(grep -o '[0-9]* tests\? from .* ran' "build/shuffled/$name.log" |
                tail -1), three times"
        else
            echo "failed $name shuffled" >>"$STAGE_TALLY"
            echo "$name FAILED shuffled with seed $shuffle_seed (build/shuffled/$name.log):"
            grep -E '^\[  FAILED  \]|Failure' "build/shuffled/$name.log" | head -40
            status=1
        fi
    done
    return $status
}

build_web() {
    RUBAVEC_JOBS=$jobs RUBAVEC_WERROR=$werror scripts/build-web.sh
}

# The page's tests that wait in every way the game does (keys, the help, the quit question, a
# replay), on a program that stops where a wait passes through a function built without
# Asyncify (web.cmake).
check_page_waits() {
    NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" cmake --build build-web -j"$jobs" \
        --target web_checked_page
    tests/e2e/web_e2e.py build build-web/checked typed quits keys replays
}

check_package() {
    scripts/package.sh
    scripts/check_package.sh build-package/rubavec_*.deb
}

# Every target of fuzz/NAME.cpp at once, each with a fresh working corpus, seeded from the
# committed fuzz/corpus/NAME/ when there is one.
run_fuzzers() {
    local seconds="${RUBAVEC_FUZZ_SECONDS:-45}" seed="${RUBAVEC_FUZZ_SEED:-1}"
    rm -rf build-fuzz/runs
    mkdir -p build-fuzz/runs
    local pids=() targets=() source name corpus i status=0 index=0
    for source in fuzz/*.cpp; do
        name="$(basename "$source" .cpp)"
        mkdir -p "build-fuzz/runs/$name"
        corpus=()
        [ -d "fuzz/corpus/$name" ] && corpus=("fuzz/corpus/$name")
        # Each target its own seed, derived from the one given, so no two search alike.
        index=$((index + 1))
        build-fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -seed="$((seed * 1000 + index))" \
            -timeout=20 -rss_limit_mb=2048 -artifact_prefix="build-fuzz/runs/$name-" \
            "build-fuzz/runs/$name" \
            "${corpus[@]}" >"build-fuzz/runs/$name.log" 2>&1 &
        pids+=($!)
        targets+=("$name")
    done
    for i in "${!pids[@]}"; do
        name="${targets[$i]}"
        if wait "${pids[$i]}"; then
            echo "passed fuzz_$name" >>"$STAGE_TALLY"
            echo "fuzz_$name: $(grep -o 'Done [0-9]* runs' "build-fuzz/runs/$name.log")"
        else
            echo "failed fuzz_$name" >>"$STAGE_TALLY"
            echo "fuzz_$name FAILED; the input is build-fuzz/runs/$name-*:"
            tail -40 "build-fuzz/runs/$name.log"
            status=1
        fi
    done
    return $status
}

# The run's own output stays short: the lines printed so far, this stage's, the skipped tests'
# and the summary's.
check_output_length() {
    local lines=$((printed + 1 + ${#skips[@]} + 2))
    echo "$lines lines, at most $output_bound"
    [ "$lines" -le "$output_bound" ]
}

build_stage "Packages" install_all
stage "Formatting (clang-format)" check_formatting
build_stage "Build" build_with build -DRUBAVEC_TESTS=ON
stage "Tests" run_ctest --test-dir build
shuffle_seed="${RUBAVEC_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
stage "Shuffled 3 times, RUBAVEC_SHUFFLE_SEED=$shuffle_seed" run_shuffled
build_stage "Page build" build_web
stage "Page in headless Chromium" tests/e2e/web_e2e.py build build-web
stage "Page's waits, with Asyncify's checks" check_page_waits
stage "Game server's rooms in headless Chromium" tests/e2e/room_e2e.py build

if [ "${RUBAVEC_CHECKS:-all}" != "quick" ]; then
    stage "Debian package" check_package

    # Clang 16: clang 14 crashes on the code page's literal operator in some initialisers.
    # Any sanitizer report stops the program that made it, so the test fails.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
    export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-16
    CC=clang-16 CXX=clang++-16 build_stage "Sanitizer build" build_with build-asan \
        -DRUBAVEC_TESTS=ON -DRUBAVEC_SANITIZE=address,undefined
    stage "Tests under the sanitizers" \
        run_ctest --test-dir build-asan -E '^WindowEndToEnd$' -- " (sanitizers)"
    # The window test's system libraries (X11, loaded by SDL at run time) are unloaded before
    # the leak check, so their leaks can be neither traced nor suppressed: leaks are not
    # checked there.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 stage "Window test under the sanitizers" \
        run_ctest --test-dir build-asan -R '^WindowEndToEnd$' -- " (sanitizers)"

    CC=clang-16 CXX=clang++-16 build_stage "Fuzzer build" build_with build-fuzz \
        -DRUBAVEC_TESTS=OFF -DRUBAVEC_SDL=OFF -DRUBAVEC_FUZZ=ON \
        -DRUBAVEC_SANITIZE=address,undefined
    stage "Fuzzing (${RUBAVEC_FUZZ_SECONDS:-45} s a target)" run_fuzzers
fi

stage "Output of this run" check_output_length
finish
