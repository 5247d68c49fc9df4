#!/usr/bin/env bash
# End-to-end test of the window: runs programs in a real window on a private Xvfb display,
# types with xdotool, captures the window with xwd and compares it with the headless screen.
# Usage: window_e2e.sh BUILD_DIR. Exit 0 passed, 1 failed, 77 skipped (tools missing).
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
driver=$build/tests/window_driver
diff_tool=$build/tests/xwd_diff

for tool in Xvfb xdotool xwd timeout; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${xvfb16_pid:-}" ] && kill "$xvfb16_pid" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${KEEP_E2E:-}" ]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# Xvfb picks a free display number itself and writes it to the pipe.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
read -r -t 15 display <&"$display_fd" || { echo "FAIL: Xvfb did not start"; exit 1; }
exec {display_fd}<&-
export DISPLAY=:$display
unset WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy  # the speaker's path runs, silently, without a sound card

# Starts a program in the window; sets program_pid and window. timeout runs in the foreground so
# that a signal sent to it reaches the program once: otherwise it sends the signal again to its
# whole process group, and a second signal ends the program at once, with no screenshot.
start_window() {
    local out=$1
    shift
    timeout --foreground 60 "$@" >"$out" 2>"$out.err" &
    program_pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Rubavec$' | head -1)
    [ -n "$window" ] || { fail "no window appeared for $*"; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null
    wait_for "grep -q ready '$out'" 10 || { fail "$* did not get ready"; return 1; }
}

# Ends the program in the window and returns its exit code.
end_window() {
    local code=0
    wait "$program_pid" || code=$?
    program_pid=
    return $code
}

key_lines() { grep -c '^key ' "$1"; }

# --- Keys: each xdotool key, the key script's name for it, the codes the BIOS gave. Backspace,
# which the game does not use, is the help's back key in the window: the same as Alt+F1.
keys=(
    "a|\"a\"|97 30"           "shift+a|\"A\"|65 30"       "z|\"z\"|122 44"
    "ctrl+c|Ctrl+C|3 46"      "alt+x|Alt+X|0 45"          "1|\"1\"|49 2"
    "shift+1|\"!\"|33 2"      "minus|\"-\"|45 12"         "shift+equal|\"+\"|43 13"
    "bracketleft|\"[\"|91 26" "semicolon|\";\"|59 39"     "apostrophe|\"'\"|39 40"
    "comma|\",\"|44 51"       "period|\".\"|46 52"        "slash|\"/\"|47 53"
    "grave|\"\`\"|96 41"      "backslash|\"\\\"|92 43"   "Return|Enter|13 28"
    "ctrl+Return|Ctrl+Enter|10 28"                        "Escape|Esc|27 1"
    "BackSpace|Alt+F1|0 104"  "Tab|Tab|9 15"              "shift+Tab|Shift+Tab|0 15"
    "space|Space|32 57"       "F1|F1|0 59"                "shift+F1|Shift+F1|0 84"
    "ctrl+F1|Ctrl+F1|0 94"    "alt+F1|Alt+F1|0 104"       "F10|F10|0 68"
    "F11|F11|0 133"           "F12|F12|0 134"             "alt+F12|Alt+F12|0 140"
    "Up|Up|0 72"              "Down|Down|0 80"            "Left|Left|0 75"
    "Right|Right|0 77"        "Home|Home|0 71"            "End|End|0 79"
    "Prior|PgUp|0 73"         "Next|PgDn|0 81"            "Insert|Ins|0 82"
    "Delete|Del|0 83"         "ctrl+Left|Ctrl+Left|0 115" "Alt_R+x|Alt+X|0 45"
    "ctrl+BackSpace|Ctrl+Backspace|127 14"
)
# Keypad keys, which no key script names.
keypad=("KP_Add|43 78" "KP_Enter|13 28" "KP_Divide|47 53" "KP_Multiply|42 55")
# Keys on the Czech layout: its letters come as their Kamenický codes with the scan code of
# the key pressed; an accent key gives nothing itself and changes the letter after it; the
# right Alt key types the layout's third level (@ is AltGr+2 there).
czech=("ecaron|136 3" "ccaron|135 5" "2|50 3" "z|122 21" "y|121 44" "dead_acute e|130 18"
    "dead_caron s|168 31" "at|64 3" "Return|13 28")

script=$work/keys.txt
expected=$work/expected.txt
: >"$script"
: >"$expected"
for entry in "${keys[@]}"; do
    IFS='|' read -r _ token codes <<<"$entry"
    echo "$token" >>"$script"
    echo "key $codes" >>"$expected"
done

# The same keys from a key script, headless: the screen the window must show once it has them.
"$driver" --headless --keys="$script" --screenshot="$work/headless.png" >"$work/headless.txt" 2>&1

out=$work/window.txt
if start_window "$out" "$driver" --scale=1; then
    for entry in "${keys[@]}"; do
        IFS='|' read -r name _ _ <<<"$entry"
        xdotool key --clearmodifiers "$name"
        sleep 0.02
    done
    count=$(wc -l <"$expected")
    wait_for "[ \$(key_lines '$out') -ge $count ]" 10 || fail "only $(key_lines "$out") of $count keys arrived"
    # The last key's mark is presented within a refresh.
    wait_for "xwd -silent -id $window -out '$work/window.xwd' &&
        '$diff_tool' '$work/window.xwd' '$work/headless.png' >'$work/pixels.txt'" 10 ||
        fail "the window and the headless screen differ: $(cat "$work/pixels.txt")"
    grep '^key ' "$out" | head -n "$count" >"$work/received.txt"
    if ! diff -u "$expected" "$work/received.txt" >"$work/keys.diff"; then
        fail "keys gave other codes (expected, received):"
        cat "$work/keys.diff"
    fi

    # Keypad keys, by what they give.
    before=$(key_lines "$out")
    for entry in "${keypad[@]}"; do
        xdotool key --clearmodifiers "${entry%%|*}"
        sleep 0.02
    done
    wait_for "[ \$(key_lines '$out') -ge $((before + ${#keypad[@]})) ]" 10
    i=$before
    for entry in "${keypad[@]}"; do
        i=$((i + 1))
        got=$(grep '^key ' "$out" | sed -n "${i}p")
        [ "$got" = "key ${entry#*|}" ] || fail "${entry%%|*} gave '$got', not 'key ${entry#*|}'"
    done

    # Mouse: motion over the window in mickeys (one per pixel at scale 1), buttons, and
    # nothing at all while the pointer is outside the window.
    xdotool mousemove --window "$window" 100 100
    sleep 0.3
    mark=$(wc -l <"$out")
    xdotool mousemove_relative -- 12 -7
    sleep 0.3
    xdotool mousedown 1
    wait_for "tail -n +$((mark + 1)) '$out' | grep -q '^buttons 1'" 5 || fail "left button not seen"
    xdotool mouseup 1
    wait_for "tail -n +$((mark + 1)) '$out' | grep -q '^buttons 0'" 5 || fail "button release not seen"
    motion=$(tail -n +$((mark + 1)) "$out" | awk '/^mouse/ {x += $2; y += $3} END {print x+0, y+0}')
    [ "$motion" = "12 -7" ] || fail "motion of 12,-7 pixels gave $motion mickeys"
    xdotool mousemove 5 5  # outside the window, which is centred on the screen
    sleep 0.3
    mark=$(wc -l <"$out")
    xdotool mousemove_relative -- 20 20
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
    extra=$(tail -n +$((mark + 1)) "$out" | grep -c '^mouse\|^buttons')
    [ "$extra" = 0 ] || fail "the mouse outside the window still gave $extra events"

    # A key held down repeats as the keyboard repeats it.
    before=$(grep -c '^key 97 30$' "$out")
    xdotool keydown a
    sleep 1.2
    xdotool keyup a
    sleep 0.2
    repeats=$(($(grep -c '^key 97 30$' "$out") - before))
    [ "$repeats" -ge 5 ] || fail "a held for 1.2 s gave $repeats keys"

    # Ctrl+C in the terminal ends the program as Ctrl-Break did.
    kill -INT "$program_pid"
    end_window
    code=$?
    [ $code = 255 ] || fail "SIGINT ended the program with $code, not 255"
fi

if setxkbmap -layout cz 2>/dev/null; then
    if start_window "$work/czech.txt" "$driver" --scale=1; then
        for entry in "${czech[@]}"; do
            xdotool key --clearmodifiers ${entry%%|*}
            sleep 0.02
        done
        wait_for "[ \$(key_lines '$work/czech.txt') -ge ${#czech[@]} ]" 10
        kill -INT "$program_pid"
        end_window
        printf 'key %s\n' "${czech[@]#*|}" >"$work/czech_expected.txt"
        grep '^key ' "$work/czech.txt" >"$work/czech_received.txt"
        diff -u "$work/czech_expected.txt" "$work/czech_received.txt" ||
            fail "keys on the Czech layout gave other codes (expected, received)"
    fi
    setxkbmap -layout us
fi

# The key script gave the headless run the codes the window's keys gave.
grep '^key [0-9]' "$work/headless.txt" >"$work/headless_keys.txt"
diff -q "$expected" "$work/headless_keys.txt" >/dev/null || fail "the key script gave other codes"

# The speaker: a 440 Hz tone of 100 ms, written by SDL's disk audio driver as 16-bit samples.
if SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
    start_window "$work/audio.txt" "$driver" --scale=1; then
    xdotool key s
    wait_for "grep -q '^key 115' '$work/audio.txt'" 5
    # A silent speaker lets the sound card go after a few seconds, and its thread with it.
    child=$(grep -l "^PPid:[[:space:]]*$program_pid\$" /proc/[0-9]*/status | head -1 | cut -d/ -f3)
    sleep 0.5
    [ "$(ls "/proc/$child/task" | wc -l)" -gt 1 ] || fail "no sound thread while the tone played"
    wait_for "[ \$(ls /proc/$child/task | wc -l) = 1 ]" 8 || fail "the silent speaker kept the sound card"
    kill -INT "$program_pid"
    end_window
    # Sign changes of the wave: how many, and the mean distance between them in samples (a
    # comparison inside awk's printf arguments would redirect its output to a file instead).
    read -r edges spacing < <(od -An -v -td2 -w2 "$work/audio.raw" | awk '{
        s = ($1 > 0) ? 1 : ($1 < 0 ? -1 : 0); if (s && last && s != last) { if (!n) first = NR; n++; at = NR }; if (s) last = s
    } END {
        spacing = 0; if (n > 1) spacing = (at - first) * 10 / (n - 1)
        printf("%d %d\n", n, spacing)
    }')
    # 440 Hz at 48000 samples a second changes sign every 54.5 samples; 100 ms of it (a little
    # more, as the pause ends at the next tick) is about 90 changes.
    [ "$spacing" -ge 540 ] && [ "$spacing" -le 550 ] ||
        fail "the tone's half period was $((spacing / 10)) samples, not 54.5 (440 Hz)"
    [ "$edges" -ge 80 ] && [ "$edges" -le 110 ] || fail "the 100 ms tone had $edges sign changes"
fi

# A sound card that could not be opened (a sound server restarting) is tried again at a tone
# a second or more later: the disk driver cannot open its file until the folder exists.
if SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/later/audio.raw" \
    start_window "$work/retry.txt" "$driver" --scale=1; then
    xdotool key s
    wait_for "grep -q '^key 115' '$work/retry.txt'" 5
    sleep 0.3
    mkdir "$work/later"
    sleep 1.2
    xdotool key s
    wait_for "[ \$(grep -c '^key 115' '$work/retry.txt') = 2 ]" 5
    wait_for "od -An -v -td2 '$work/later/audio.raw' 2>/dev/null | grep -q '[1-9]'" 5 ||
        fail "the speaker stayed silent after the sound card failed to open once"
    kill -INT "$program_pid"
    end_window
fi

# The game itself: keys typed into its window give the screen its headless run gives for the
# same keys from a key script.
game=$build/rubavec
data=$(cd "$here/../../data" && pwd)
# Starts COMMAND... in the data folder for at most SECONDS, its output to OUT, and focuses its
# window; sets program_pid and window, and fails when no window appears.
start_game() {
    local out=$1 seconds=$2
    shift 2
    (cd "$data" && exec timeout --foreground "$seconds" "$@") >"$out" 2>&1 &
    program_pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Rubavec$' | head -1)
    [ -n "$window" ] || return 1
    xdotool windowfocus --sync "$window" 2>/dev/null
}
compare_game() {
    local name=$1 options=$2 typed=$3 script=$4 colours=${5:-}
    echo "$script" >"$work/$name.keys"
    (cd "$data" && "$game" --headless $options --keys="$work/$name.keys" \
        --screenshot="$work/$name.png" >/dev/null 2>&1)
    [ -f "$work/$name.png" ] || { fail "$name: the headless run left no screen"; return; }
    xdotool mousemove 0 0
    start_game "$work/$name.txt" 60 "$game" --scale=1 $options ||
        { fail "$name: no window appeared"; return; }
    # The title bar and the task bar show the program's own 64-pixel icon.
    xprop -id "$window" _NET_WM_ICON | head -1 | grep -q 'Icon (64 x 64)' ||
        fail "$name: the window does not carry the game's icon"
    xdotool key --delay 50 $typed
    wait_for "xwd -silent -id $window -out '$work/$name.xwd' &&
        '$diff_tool' '$work/$name.xwd' '$work/$name.png' $colours >'$work/$name.diff'" 10 ||
        fail "$name: the window and the headless screen differ: $(cat "$work/$name.diff")"
    # Covered by another window and uncovered again, it shows the same picture.
    xlogo -geometry 1280x1024+0+0 >/dev/null 2>&1 &
    local cover=$!
    timeout 5 xdotool search --sync --onlyvisible --class xlogo >/dev/null
    kill "$cover"
    wait "$cover" 2>/dev/null
    wait_for "xwd -silent -id $window -out '$work/$name.uncovered.xwd' &&
        '$diff_tool' '$work/$name.uncovered.xwd' '$work/$name.png' $colours >'$work/$name.diff'" 10 ||
        fail "$name: uncovered, the window and the headless screen differ: $(cat "$work/$name.diff")"
    kill -INT "$program_pid"
    end_window
}
if [ -x "$game" ] && [ -f "$data/RUBAVEC.HLP" ]; then
    compare_game menu "" "Escape Down Down" "Esc Down Down"
    compare_game help "" "Escape F1 Down" "Esc F1 Down"
    compare_game helpback "" "Escape F1 Down Return BackSpace" "Esc F1 Down Enter Alt+F1"
    compare_game ega "--adapter=ega" "Escape Down" "Esc Down"
    compare_game hercules "--adapter=herc" "Escape Up" "Esc Up"
    compare_game amber "--adapter=herc --mono=amber" "Escape" "Esc"
fi

# The speaker in the game: the token step tones of a demo, written by SDL's disk audio driver,
# last 10 ms each and the steps of a walk are 80 ms apart, to within a millisecond (48
# samples), whatever the window's drawing costs in between. A run of nonzero samples is one
# tone or several back to back (the sixteen tokens set out at the start), so it lasts a whole
# number of 10 ms; a step of a walk is one tone.
if [ -x "$game" ] && [ -f "$data/RUBAVEC.HLP" ]; then
    xdotool mousemove 0 0
    if start_game "$work/demo.txt" 60 env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/demo.raw" \
        "$game" --scale=2 --seed=41 --record="$work/demo.rec"; then
        sleep 0.5
        xdotool key Escape o  # past the help shown at the start, into the demo
        # The seventh move of this seed's demo walks 5 squares; the next tone is 1.4 s later.
        wait_for "[ \$(grep -c '^move' '$work/demo.rec') -ge 7 ]" 30 || fail "the demo made too few moves"
        sleep 1
    else
        fail "tones: no window appeared"
    fi
    kill -INT "$program_pid"
    end_window
    od -An -v -td2 -w2 "$work/demo.raw" | awk '
        { s = ($1 != 0); if (NR > 1 && s != last) { print (last ? "tone" : "gap"), n; n = 0 } last = s; n++ }
        ' >"$work/demo.runs"  # a tone cut off by the end of the run is not counted
    read -r tones bad < <(awk '{ kind[NR] = $1; length_[NR] = $2 }
        function step(i) { return kind[i] == "gap" && length_[i] > 3000 && length_[i] < 4800 }
        END {
            for (i = 1; i <= NR; i++) {
                if (kind[i] != "tone") continue
                n++; k = int((length_[i] + 240) / 480); if (k < 1) k = 1
                off = length_[i] - 480 * k; if (off < 0) off = -off
                if (off > 48 || ((step(i - 1) || step(i + 1)) && k != 1)) b++
            }
            print n+0, b+0
        }' "$work/demo.runs")
    read -r steps badgaps < <(awk '$1 == "gap" && $2 > 3000 && $2 < 4800 { n++; if ($2 < 3792 || $2 > 3888) b++ } END { print n+0, b+0 }' "$work/demo.runs")
    echo "tones: $tones ($bad off), gaps of a walk: $steps ($badgaps off)"
    [ "$tones" -ge 10 ] || fail "the demo played $tones tones"
    [ "$bad" = 0 ] || fail "$bad of $tones tones were not 10 ms long: $(awk '$1 == "tone" {printf "%.1f ", $2 / 48}' "$work/demo.runs")"
    [ "$steps" -ge 5 ] || fail "the demo made $steps steps"
    [ "$badgaps" = 0 ] || fail "$badgaps of $steps steps were not 80 ms apart: $(awk '$1 == "gap" && $2 > 3000 && $2 < 4800 {printf "%.1f ", $2 / 48}' "$work/demo.runs")"
fi

# Clicks shorter than the game's polls (0, 1 and 5 ms from press to release, as a touchpad tap
# or a tool gives them) are each seen once: in the menu a click chooses the highlighted first
# game, at the die it stops the die once, and at "no move" it passes once.
click() {
    if [ "$1" = 0 ]; then
        xdotool mousedown 1 mouseup 1
    else
        xdotool mousedown 1 sleep "0.00$1" mouseup 1
    fi
}
lines() { grep -c "$1" "$work/clicks.rec"; }
if [ -x "$game" ] && [ -f "$data/RUBAVEC.HLP" ]; then
    xdotool mousemove 640 512  # over the window from the start, so no motion counts
    if start_game "$work/clicks.txt" 120 "$game" --scale=1 --mute --record="$work/clicks.rec"; then
        sleep 0.5
        xdotool key Escape  # the help shown at the start
        for press in 0 1 5; do
            sleep 0.5
            games=$(lines '^game'); throws=$(lines '^throw 1'); computer=$(lines '^throw 3')
            click "$press"
            wait_for "[ \$(lines '^game') -gt $games ]" 3 ||
                { fail "a click of $press ms in the menu was not seen"; break; }
            sleep 0.5
            [ "$(lines '^throw 1')" = "$throws" ] || fail "a click of $press ms in the menu also stopped the die"
            click "$press"
            wait_for "[ \$(lines '^throw 1') -gt $throws ]" 3 ||
                { fail "a click of $press ms at the die was not seen"; break; }
            sleep 0.1
            if [ "$(tail -n 1 "$work/clicks.rec")" = "pass 1" ]; then
                sleep 1.5
                [ "$(lines '^throw 3')" = "$computer" ] ||
                    fail "a click of $press ms at the die was also taken for the Enter that passes"
                click "$press"
                wait_for "[ \$(lines '^throw 3') -gt $computer ]" 5 ||
                    fail "a click of $press ms at \"no move\" was not seen"
            fi
            ended=$(lines '^end')
            xdotool key Escape
            wait_for "[ \$(lines '^end') -gt $ended ]" 10 || { fail "Esc did not end the game"; break; }
        done
    else
        fail "clicks: no window appeared"
    fi
    kill -INT "$program_pid"
    end_window
fi

# A key recording made in the window, of a scripted game and then of a game typed and clicked
# there, replays headless from the recording alone (its seed tokens in place of --seed) to the
# same game record and the same screen: the help page opened in the second game.
if [ -x "$game" ] && [ -f "$data/RUBAVEC.HLP" ]; then
    echo 'Esc "j" Enter Right Down Enter wait:150 Enter Right Enter wait:100 buttons:1 buttons:0' \
        'mouse:-30,0 mouse:0,-20 Enter Esc' >"$work/session.keys"
    xdotool mousemove 0 0
    if start_game "$work/session.txt" 60 "$game" --scale=1 --seed=1 --keys="$work/session.keys" \
        --record-keys="$work/session.rec" --record="$work/session.record"; then
        wait_for "grep -q '^end aborted' '$work/session.record'" 20 ||
            fail "recording: the scripted game did not end"
        xdotool key t
        wait_for "[ \$(grep -c '^game ' '$work/session.record') = 2 ]" 10 ||
            fail "recording: the typed game did not start"
        xdotool mousemove --window "$window" 320 240
        sleep 0.3
        xdotool click 1
        sleep 1
        xdotool key Return
        sleep 1
        xdotool key F1
        sleep 1.5
        xwd -silent -id "$window" -out "$work/session.xwd" || fail "xwd could not capture the window"
        kill -INT "$program_pid"
        end_window
        (cd "$data" && "$game" --headless --keys="$work/session.rec" --record="$work/replay.record" \
            --screenshot="$work/replay.png" >/dev/null 2>&1)
        [ "$(grep -c '^seed:1$' "$work/session.rec")" = 2 ] || fail "recording: a game's seed is missing"
        [ "$(grep -c '^game ' "$work/session.record")" = 2 ] ||
            fail "recording: $(grep -c '^game ' "$work/session.record") games were recorded, not 2"
        diff -u "$work/session.record" "$work/replay.record" >"$work/replay.diff" ||
            fail "the recording replayed to another game: $(cat "$work/replay.diff")"
        "$diff_tool" "$work/session.xwd" "$work/replay.png" >"$work/replay_pixels.txt" ||
            fail "the recording replayed to another screen: $(cat "$work/replay_pixels.txt")"
    else
        fail "recording: no window appeared"
        kill "$program_pid" 2>/dev/null
        program_pid=
    fi
fi

# A window resized by hand shows the picture at the largest whole scale that fits, centred
# with black around it. Xvfb has no window manager to make a window fullscreen, so --fullscreen
# and Alt+Enter are only checked not to disturb the picture or reach the program as a key.
"$driver" --headless --screenshot="$work/plain.png" >/dev/null 2>&1
if start_window "$work/full.txt" "$driver" --scale=1 --fullscreen; then
    xdotool key alt+Return
    xdotool windowsize "$window" 900 620  # stays on the screen, which xwd cannot see past
    wait_for "xwd -silent -id $window -out '$work/resized.xwd' &&
        '$diff_tool' '$work/resized.xwd' '$work/plain.png' >'$work/resized.diff'" 10 ||
        fail "resized window: $(cat "$work/resized.diff")"
    xdotool windowmove "$window" 0 0
    xdotool windowsize "$window" 1280 1000
    wait_for "xwininfo -id $window | grep -q 'Width: 1280' && xwd -silent -id $window -out '$work/resized2.xwd' &&
        '$diff_tool' '$work/resized2.xwd' '$work/plain.png' >'$work/resized2.diff'" 10 ||
        fail "window resized to scale 2: $(cat "$work/resized2.diff")"
    [ "$(grep -c '^key' "$work/full.txt")" = 0 ] || fail "Alt+Enter reached the program as a key"
    kill -INT "$program_pid"
    end_window
fi

# Alt+Enter with no window manager: the display keeps the window at its size, and the picture
# is drawn for that size, not for the screen SDL asked for.
if start_window "$work/nowm.txt" "$driver" --scale=1; then
    xdotool key alt+Return
    sleep 0.3
    wait_for "xwd -silent -id $window -out '$work/nowm.xwd' &&
        '$diff_tool' '$work/nowm.xwd' '$work/plain.png' >'$work/nowm.diff'" 10 ||
        fail "Alt+Enter without a window manager: $(cat "$work/nowm.diff")"
    kill -INT "$program_pid"
    end_window
fi

# --scale=fit: a Hercules screen is not at scale 1 (720x540) on a 1280x1024 desktop but as large
# as fits it (1280x960, leaving room for a title bar), the picture filling the window; it
# fills a window resized by hand too.
"$driver" --headless --adapter=herc --screenshot="$work/herc.png" >/dev/null 2>&1
if start_window "$work/fit.txt" "$driver" --scale=fit --adapter=herc; then
    got=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$got" = 1280x960 ] || fail "--scale=fit --adapter=herc gave a window of $got, not 1280x960"
    wait_for "xwd -silent -id $window -out '$work/fit.xwd' &&
        '$diff_tool' --filled '$work/fit.xwd' '$work/herc.png' >'$work/fit.diff'" 10 ||
        fail "--scale=fit: the picture does not fill the window: $(cat "$work/fit.diff")"
    xdotool windowsize "$window" 1000 750
    wait_for "xwininfo -id $window | grep -q 'Width: 1000' && xwd -silent -id $window -out '$work/fit2.xwd' &&
        '$diff_tool' --filled '$work/fit2.xwd' '$work/herc.png' >'$work/fit2.diff'" 10 ||
        fail "--scale=fit in a window resized to 1000x750: $(cat "$work/fit2.diff")"
    kill -INT "$program_pid"
    end_window
fi

# A scale too large for the desktop (1280x1024) gives the largest that fits, said in one line;
# once a frame is shown the window keeps at least one whole scale of the picture.
for entry in "--scale=3|1280x960|640 by 480" "--scale=2 --adapter=herc|720x540|720 by 540"; do
    IFS='|' read -r options size minimum <<<"$entry"
    if start_window "$work/big.txt" "$driver" $options; then
        got=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
        [ "$got" = "$size" ] || fail "$options on a 1280x1024 desktop gave a window of $got, not $size"
        wait_for "xprop -id $window WM_NORMAL_HINTS | grep -q 'minimum size: $minimum'" 5 ||
            fail "$options: the window's smallest size is not $minimum: $(xprop -id "$window" WM_NORMAL_HINTS)"
        kill -INT "$program_pid"
        end_window
        [ "$(wc -l <"$work/big.txt.err")" = 1 ] && grep -q -- "${options%% *} does not fit" "$work/big.txt.err" ||
            fail "$options: standard error said '$(cat "$work/big.txt.err")'"
    fi
done

# The window's close button ends the program as Ctrl-Break did.
if start_window "$work/close.txt" "$driver" --scale=1; then
    "$build/tests/close_window" "$window"
    end_window
    code=$?
    [ $code = 255 ] || fail "closing the window ended the program with $code, not 255"
fi

# SIGINT (Ctrl+C in the terminal), SIGTERM and SIGHUP end it as Ctrl-Break did, the screenshot
# written and the window closed: 255 for SIGINT, the shell's 128 + N for the others.
for entry in INT:255 TERM:143 HUP:129; do
    signal=${entry%%:*}
    rm -f "$work/signal.png"
    if start_window "$work/signal.txt" "$driver" --scale=1 --screenshot="$work/signal.png"; then
        kill -"$signal" "$program_pid"
        end_window
        code=$?
        [ $code = "${entry#*:}" ] || fail "SIG$signal ended the program with $code, not ${entry#*:}"
        cmp -s "$work/signal.png" "$work/plain.png" || fail "SIG$signal: no screenshot of the screen was written"
        [ -s "$work/signal.txt.err" ] && fail "SIG$signal: standard error said '$(cat "$work/signal.txt.err")'"
    fi
done

# Ctrl+Break (Ctrl+Pause) in the window ends the program the same way.
if start_window "$work/break.txt" "$driver" --scale=1 --adapter=herc --mono=amber; then
    xdotool key ctrl+Pause
    end_window
    code=$?
    [ $code = 255 ] || fail "Ctrl+Pause ended the program with $code, not 255"
fi

# On a 16-bit desktop the picture is drawn in a 32-bit copy of the window surface; the parts
# that changed go from there to their own place in the window.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x16 -nolisten tcp -noreset \
    >"$work/xvfb16.log" 2>&1 &
xvfb16_pid=$!
display16=
if read -r -t 15 display16 <&"$display_fd"; then
    saved_display=$DISPLAY
    export DISPLAY=:$display16
    echo '"ab"' >"$work/depth16.keys"
    "$driver" --headless --keys="$work/depth16.keys" --screenshot="$work/depth16.png" \
        >/dev/null 2>&1
    if start_window "$work/depth16.txt" "$driver" --scale=1; then
        xdotool key a b
        wait_for "[ \$(key_lines '$work/depth16.txt') -ge 2 ]" 10
        wait_for "xwd -silent -id $window -out '$work/depth16.xwd' &&
            '$diff_tool' '$work/depth16.xwd' '$work/depth16.png' >'$work/depth16.diff'" 10 ||
            fail "on a 16-bit desktop the window and the headless screen differ: $(cat "$work/depth16.diff")"
        kill -INT "$program_pid"
        end_window
    fi
    export DISPLAY=$saved_display
else
    fail "Xvfb did not start with 16-bit colour"
fi
exec {display_fd}<&-
kill "$xvfb16_pid" 2>/dev/null

# Without a display the kernel reports no adapter and one line says what to do.
DISPLAY=:$((display + 1000)) timeout 20 "$driver" >"$work/nodisplay.txt" 2>"$work/nodisplay.err"
code=$?
[ $code = 1 ] && grep -q '^graphics -2$' "$work/nodisplay.txt" ||
    fail "without a display: exit $code, output '$(cat "$work/nodisplay.txt")'"
[ "$(wc -l <"$work/nodisplay.err")" = 1 ] && grep -q -- '--headless' "$work/nodisplay.err" ||
    fail "without a display the message was '$(cat "$work/nodisplay.err")'"

# The game without a display: the kernel's "not detected" (-2) at the driver prompt, which is
# asked again for each line typed, and one line on standard error however often it is asked.
if [ -x "$game" ] && [ -f "$data/RUBAVEC.HLP" ]; then
    (cd "$data" && printf 'x\n' | DISPLAY=:$((display + 1000)) timeout 20 "$game") \
        >"$work/noscreen.txt" 2>"$work/noscreen.err"
    [ "$(grep -c 'Chyba BGI: -2' "$work/noscreen.txt")" = 2 ] ||
        fail "the game without a display said '$(cat "$work/noscreen.txt")'"
    [ "$(wc -l <"$work/noscreen.err")" = 1 ] && grep -q -- '--headless' "$work/noscreen.err" ||
        fail "the game without a display wrote '$(cat "$work/noscreen.err")'"
fi

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "window end-to-end test passed"
