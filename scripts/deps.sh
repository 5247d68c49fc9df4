# Installs the Debian packages named in the arguments that this machine lacks.
# Sourced by play.sh and test.sh; safe to run again.
install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev
    libboost-dev)
# The plain build's tests and benchmarks, and the formatting check; nginx for the test of the
# game server behind it (the test runs its own on the loopback).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev console-data console-setup-linux
    libxext-dev xvfb xdotool x11-utils x11-apps desktop-file-utils appstream man-db
    clang-format nginx)
# The sanitizer and fuzzing builds: clang 16, its run-time libraries and the symbolizer that
# names the lines of a sanitizer's report.
SANITIZER_PACKAGES=(clang-16 libclang-rt-16-dev llvm-16)
# The page: Debian's emscripten builds it; the end-to-end test drives Debian's Chromium.
WEB_PACKAGES=(emscripten node-acorn terser python3 chromium chromium-driver python3-selenium)
# What scripts/package.sh needs to make the Debian package, and test.sh to check it.
PACKAGE_PACKAGES=(dpkg-dev file lintian)
