#!/usr/bin/env bash
# Checks that the libraries' includes point downwards only:
#   game -> help -> interaction -> screen -> platform
# The one exception is the screen's start-up, which also starts the dialogue styles and the
# mouse keys (the build puts it into the interaction library). Prints each wrong include.
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(platform screen interaction help game)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
bad=0
while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's/.*#include "\([a-z]*\)\/.*/\1/p' <<<"$line")
    [ "$file" = screen/startup.cpp ] && [ "$target" = interaction ] && continue
    from=$(rank "${file%%/*}")
    to=$(rank "$target")
    if [ "$to" -lt 0 ] || [ "$to" -gt "$from" ]; then
        echo "$line: $target is above ${file%%/*}"
        bad=1
    fi
done < <(grep -rH '^#include "' "${layers[@]}")
[ "$bad" = 0 ] && echo "layers: every include points downwards"
exit "$bad"
