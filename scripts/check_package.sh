#!/usr/bin/env bash
# Checks a Debian package of the game: lintian finds no error and no warning, the menu entry
# and the metadata agree, and the program unpacked from it, started headless from an
# unrelated folder, reaches the main menu.
#   scripts/check_package.sh build-package/rubavec_VERSION_ARCH.deb
set -euo pipefail
deb="$(realpath "$1")"
golden="$(realpath "$(dirname "$0")/../tests/golden/scenario_menu_vga.png")"
# Run as root, lintian first says "running with root privileges is not recommended!": a note
# on lintian itself (it unpacks what it is given, and a crafted package can do more harm to
# root), not on the package, and no reason to fail.
lintian --fail-on error,warning "$deb"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
appstreamcli validate-tree --no-net --pedantic "$scratch/root" >/dev/null ||
    appstreamcli validate-tree --no-net --pedantic "$scratch/root"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
echo 'Esc  # leave the help contents for the menu' >keys.txt
code=0
"$scratch/root/usr/games/rubavec" --headless --keys=keys.txt --screenshot=menu.png 2>errors.txt ||
    code=$?
if [ $code -ne 3 ] || ! cmp -s menu.png "$golden"; then
    echo "the packaged program did not reach the main menu (exit code $code):"
    cat errors.txt
    exit 1
fi
# Without a display the window backend is loaded and then finds no desktop; the message that
# it could not be loaded would mean the package's program cannot find its own library.
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$scratch/root/usr/games/rubavec" </dev/null >/dev/null \
    2>errors.txt || true
if ! grep -q 'no display could be opened' errors.txt; then
    echo "the packaged program did not load its window backend:"
    cat errors.txt
    exit 1
fi
echo "package $(basename "$deb"): lintian clean, reaches the main menu from $PWD"
