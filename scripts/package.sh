#!/usr/bin/env bash
# Builds the Debian package build-package/rubavec_VERSION_ARCH.deb: the game built with
# Debian's compiler and hardening flags, installed under /usr, its library dependencies
# worked out by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"  # CMake reads no CPPFLAGS
# A game's program goes to /usr/games and its data to /usr/share/games, as Debian asks.
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DRUBAVEC_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DRUBAVEC_DATA_DIR=share/games/rubavec >/dev/null
cmake --build build-package
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/rubavec_*.deb
