#!/usr/bin/env bash
# Checks that the libraries' includes point downwards only:
#   game -> help -> interaction -> screen -> platform
# The one exception is the screen's start-up, which also starts the dialogue styles and the
# mouse keys (the build puts it into the interaction library). Prints each wrong include.
# One pass: grep lists the includes, awk ranks both ends of each.
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(platform screen interaction help game)
grep -rH '^#include "' "${layers[@]}" | awk -v layers="${layers[*]}" '
    BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
    {
        file = substr($0, 1, index($0, ":") - 1)
        split(file, parts, "/")
        from = parts[1]
        target = ""
        if (match($0, /#include "[a-z]*\//)) target = substr($0, RSTART + 10, RLENGTH - 11)
        if (file == "screen/startup.cpp" && target == "interaction") next
        if (!(target in rank) || rank[target] > rank[from]) {
            print $0 ": " target " is above " from
            bad = 1
        }
    }
    END {
        if (bad) exit 1
        print "layers: every include points downwards"
    }'
