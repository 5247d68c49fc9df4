#!/usr/bin/env python3
"""Builds the key scripts of the game scenarios in tests/scenario/scripts/.

A script is grown one step at a time. After each step the game runs headless with the
script so far, and the game record it writes tells what the die showed and where every
token stands. The die changes its face on every frame while it rolls, so the wait before
the key (or click) that stops it decides the face: the builder tries waits until the face
it wants comes up. A token is picked by walking the cursor to its cell: the cursor starts
each game on grid point (0, 0), just off the board, moves one cell per arrow within cells
1..11 and stays where the last pick left it.

The players aim for a capture first (a token waits one square off its entry until an
opponent can reach it) and then for one token in its home column; then the game is ended
with Esc at the die or at the cursor, the menu starts the same mode again (its bar stays
on the mode played), Esc ends that game at once and the program is quit. A scenario played
to its finish instead brings all of the human's tokens home and lets the computer play on.

Usage, from the repository root after building:
    python3 tests/scenario/make_scripts.py [--binary build/rubavec] [NAME ...]
It rewrites tests/scenario/scripts/NAME.keys and NAME.record for the scenarios named (all
of them when none are). The scenario tests replay each script and expect the same record.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = os.path.join(ROOT, "tests", "scenario", "scripts")

# Each scenario: menu keys, mode, seed, adapter, mouse or keyboard, how the game is ended (Esc
# at the die; Esc at the cursor after a picture of the board, board.png; or played to its
# finish) and whether the first throw is one that cannot be used (the notice that waits for
# Enter or a click).
SCENARIOS = {
    "mode1": dict(menu="\"j\"", mode=1, seed=11, adapter="vga", mouse=False, end="die"),
    "mode2": dict(menu="\"d\"", mode=2, seed=22, adapter="herc", mouse=False, end="cursor",
                  pass_first=True),
    "mode3": dict(menu="\"t\"", mode=3, seed=33, adapter="ega", mouse=True, end="die",
                  pass_first=True),
    "mode4": dict(menu="Down Down Down Enter", mode=4, seed=44, adapter="vga", mouse=False,
                  end="cursor"),
    # Player 1 brings all four tokens home, once throwing a six that no token can use; then
    # the computer plays on alone until it has finished too, and the menu comes back.
    "mode1_finished": dict(menu="\"j\"", mode=1, seed=15, adapter="vga", mouse=False,
                           end="finish"),
}

HUMANS = {1: [1], 2: [2, 4], 3: [1, 2, 4], 4: [1, 2, 3, 4]}
PLAYERS = {1: [1, 3], 2: [2, 4], 3: [1, 2, 4], 4: [1, 2, 3, 4]}


def read_tables():
    """The board's grid tables, read from the game's own header."""
    text = open(os.path.join(ROOT, "src", "game", "board.h"), encoding="utf-8").read()

    def pairs(name):
        block = re.search(name + r"[^=]*=\s*\{(.*?)\};", text, re.S).group(1)
        return [(int(a), int(b)) for a, b in re.findall(r"\{(\d+), (\d+)\}", block)]

    track = pairs("TrackSquares")  # entry 0 is the unused square 0
    starts, homes = pairs("StartCells"), pairs("HomeCells")
    assert len(track) == 41 and len(starts) == 16 and len(homes) == 16
    return (track, {p: [None] + starts[4 * p - 4:4 * p] for p in range(1, 5)},
            {p: [None] + homes[4 * p - 4:4 * p] for p in range(1, 5)})


TRACK, START_CELLS, HOME_CELLS = read_tables()


def entry(p):
    return 10 * p - 9


def progress(p, square):
    """Steps from the player's entry square along the track: 0..39."""
    return (square - entry(p)) % 40


class Runner:
    """Runs the game headless in a scratch folder holding its data files."""

    def __init__(self, binary):
        self.binary = os.path.abspath(binary)
        self.folder = tempfile.mkdtemp(prefix="rubavec-scripts-")
        for name in ("RUBAVEC.HLP", "FONTCS.EGA"):
            shutil.copy(os.path.join(ROOT, "data", name), self.folder)
        self.runs = 0

    def run(self, script, options):
        self.runs += 1
        with open(os.path.join(self.folder, "keys.txt"), "w", encoding="utf-8") as keys:
            keys.write(script)
        record = os.path.join(self.folder, "record.txt")
        if os.path.exists(record):
            os.remove(record)
        done = subprocess.run([self.binary, "--headless", "--keys=keys.txt",
                               "--record=record.txt"] + options,
                              cwd=self.folder, capture_output=True, timeout=120)
        lines = open(record).read().splitlines() if os.path.exists(record) else []
        return done.returncode, lines

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class Builder:
    def __init__(self, runner, name, mode, seed, adapter, mouse, pass_first=False, **_):
        self.runner, self.name, self.mode, self.mouse = runner, name, mode, mouse
        self.seed = seed
        self.options = ["--seed=%d" % seed, "--adapter=" + adapter]
        self.lines = []       # script lines so far
        self.record = []      # record lines the script so far is known to give
        self.tokens = {p: {t: ("S", 0) for t in range(1, 5)} for p in range(1, 5)}
        self.cursor = (0, 0)
        self.captured = self.homed = False
        self.pass_first = pass_first
        self.useless_six = True  # once, in a game played to its finish

    # --- running ---------------------------------------------------------------------
    def script(self, extra=()):
        return "\n".join(self.lines + list(extra)) + "\n"

    def try_step(self, extra):
        """The record lines the script with extra lines adds, or None if it changes the past."""
        _, lines = self.runner.run(self.script(extra), self.options)
        if lines[:len(self.record)] != self.record:
            return None
        return lines[len(self.record):]

    def accept(self, extra, new):
        self.lines += extra
        for line in new:
            self.apply(line)
        self.record += new

    def apply(self, line):
        words = line.split()
        if words[0] == "game":
            self.cursor = (0, 0)
            self.tokens = {p: {t: ("S", 0) for t in range(1, 5)} for p in range(1, 5)}
        elif words[0] == "move":
            p, t, to = int(words[1]), int(words[2]), words[4]
            if to.startswith("H"):
                self.tokens[p][t] = ("K", int(to[1:]))
                self.homed = True
            else:
                self.tokens[p][t] = ("H", int(to))
        elif words[0] == "capture":
            self.tokens[int(words[1])][int(words[2])] = ("S", 0)
            self.captured = True

    # --- keys --------------------------------------------------------------------------
    # A script token comes at the next poll of the mouse or of the keyboard. At a mouse poll the
    # buttons are read at once; at a keyboard poll they are not, and a release that comes at
    # the next mouse poll hides the press. A wait counts from the poll that reaches it, which
    # after a pick comes only once the token has moved, so a press held by a wait is still down
    # when the next die starts, and stops it at once. The builder tries these forms of motion
    # and click in turn and keeps the first one that does what it should.
    MOUSE_FORMS = [("", "buttons:1 buttons:0"), ("", "wait:1 buttons:1 wait:1 buttons:0"),
                   (" wait:1", "buttons:1 buttons:0"),
                   (" wait:1", "wait:1 buttons:1 wait:1 buttons:0")]

    def stop_key(self):
        # At the die a press after a wait comes at its keyboard poll: it is held a moment.
        return "buttons:1 wait:1 buttons:0" if self.mouse else "Enter"

    def forms(self):
        return self.MOUSE_FORMS if self.mouse else [("", "Enter")]

    def no_human_throw(self, lines):
        return not any(line.startswith("throw %d " % h) for line in lines
                       for h in HUMANS[self.mode])

    def arrows(self, cell, gap):
        keys = []
        dx, dy = cell[0] - self.cursor[0], cell[1] - self.cursor[1]
        if self.mouse:
            keys += ["mouse:%d,0%s" % (10 if dx > 0 else -10, gap)] * abs(dx)
            keys += ["mouse:0,%d%s" % (10 if dy > 0 else -10, gap)] * abs(dy)
        else:
            keys += ["Right" if dx > 0 else "Left"] * abs(dx)
            keys += ["Down" if dy > 0 else "Up"] * abs(dy)
        return keys

    def cell(self, p, t):
        state, number = self.tokens[p][t]
        if state == "S":
            return START_CELLS[p][t]
        if state == "H":
            return TRACK[number]
        return HOME_CELLS[p][number]

    # --- steps -------------------------------------------------------------------------
    def throw(self, player, face, stopper=None, expect_end=False):
        """Stops the player's die on the face; returns the new record lines."""
        stopper = stopper or self.stop_key()

        def attempt(wait):
            extra = ["wait:%d %s" % (wait, stopper)]
            new = self.try_step(extra)
            return extra, new

        def lands(new):
            return bool(new) and new[0].startswith("throw %d " % player)

        # Before the die rolls, a key goes to the computer's roll; find the first wait after it.
        first = 0
        if not lands(attempt(0)[1]):
            low, high = 0, 1
            while not lands(attempt(high)[1]):
                low, high = high, high * 2
                if high > 1 << 16:
                    raise RuntimeError("%s: the die of player %d never rolls" % (self.name, player))
            while high - low > 1:
                middle = (low + high) // 2
                if lands(attempt(middle)[1]):
                    high = middle
                else:
                    low = middle
            first = high
        # A key that comes while the computer's move is shown waits for the die, which then
        # stops at its first face: over such a stretch the step grows.
        wait, step, same, last = first, 8, 0, None
        while wait < first + 10000:
            extra, new = attempt(wait)
            if lands(new) and (face is None or new[0] == "throw %d %d" % (player, face)):
                if not expect_end or new[1:2] == ["end aborted"]:
                    what = ("Esc at the die of player %d" % player if stopper == "Esc" else
                            "player %d throws %s" % (player, new[0].split()[2]))
                    self.accept(["%s  # %s" % (extra[0], what)], new)
                    return new
            same = same + 1 if new == last else 0
            step = min(step * 2, 128) if same >= 3 else 8
            last = new
            wait += step
        raise RuntimeError("%s: player %d cannot throw %s" % (self.name, player, face))

    def pick(self, player, token, extra_keys=()):
        for gap, click in self.forms():
            keys = list(extra_keys) + self.arrows(self.cell(player, token), gap) + [click]
            line = "%s  # player %d picks token %d" % (" ".join(keys), player, token)
            new = self.try_step([line])
            if new and new[0].startswith("move %d %d " % (player, token)) and \
                    self.no_human_throw(new):
                self.cursor = self.cell(player, token)
                self.accept([line], new)
                return
        raise RuntimeError("%s: picking token %d of player %d gave %s" %
                           (self.name, token, player, new))

    def acknowledge(self, player):
        """Acknowledges the notice; Esc after it must reach a die (the notice ignores Esc)."""
        for _, click in self.forms():
            line = "%s  # player %d cannot move" % (click, player)
            new = self.try_step([line])
            probe = self.try_step([line, "Esc"])
            if new is not None and self.no_human_throw(new) and probe and \
                    probe[-1] == "end aborted":
                self.accept([line], new)
                return
        raise RuntimeError("%s: the notice of player %d" % (self.name, player))

    # --- play --------------------------------------------------------------------------
    def legal(self, p, t, die):
        state, number = self.tokens[p][t]
        if state == "S":
            return die == 6
        if state == "H":
            ahead = progress(p, number) + die
            if ahead <= 39:
                return True
            slot = ahead - 39
        else:
            slot = number + die
        return slot <= 4 and all(self.tokens[p][u] != ("K", slot) for u in range(1, 5))

    def finished(self, p):
        return all(s == "K" for s, _ in self.tokens[p].values())

    def plan_finish(self, p):
        """Brings the tokens home one by one, each to the highest free slot it can reach."""
        if self.finished(p):
            return None
        if self.useless_six and not any(self.legal(p, t, 6) for t in range(1, 5)):
            self.useless_six = False
            return 6, None
        mine = {t: progress(p, n) for t, (s, n) in self.tokens[p].items() if s == "H"}
        if not mine:
            return 6, next(t for t, (s, _) in self.tokens[p].items() if s == "S")
        t = max(mine, key=mine.get)
        into_home = [d for d in range(1, 7) if mine[t] + d > 39 and self.legal(p, t, d)]
        if into_home:
            return max(into_home), t
        if mine[t] + 6 <= 39:
            return 6, t
        return next(d for d in range(1, 7) if self.legal(p, t, d)), t

    def plan(self, p):
        """The next throw of player p: (face, token), or None when the scenario is played."""
        if self.end == "finish":
            return self.plan_finish(p)
        if self.captured and self.homed:
            return None
        if self.pass_first:
            self.pass_first = False
            return 3, None
        mine = {t: progress(p, n) for t, (s, n) in self.tokens[p].items() if s == "H"}
        waiting = [t for t, (s, _) in self.tokens[p].items() if s == "S"]
        others = [n for q in PLAYERS[self.mode] if q != p
                  for s, n in self.tokens[q].values() if s == "H"]
        if not self.captured:
            if waiting and entry(p) in others:
                return 6, waiting[0]
            chases = sorted((progress(p, n) - mine[t], t) for t in mine for n in others
                            if progress(p, n) > mine[t])
            if chases:
                distance, t = chases[0]
                return min(distance, 6), t
            if mine:
                t = min(mine, key=mine.get)  # step aside so that an opponent can catch up
                return (1, t) if self.legal(p, t, 1) else (5, None)
        elif mine:
            t = max(mine, key=mine.get)
            return min(40 - mine[t], 6), t
        if waiting:
            return 6, waiting[0]
        return 5, None

    def next_player(self, new):
        """Whose die rolls after the record lines just added."""
        throws = [line for line in self.record if line.startswith("throw ")]
        last = throws[-1].split()
        p, face = int(last[1]), int(last[2])
        if face == 6:
            return p
        humans = HUMANS[self.mode]
        order = PLAYERS[self.mode]
        q = order[(order.index(p) + 1) % len(order)]
        while q not in humans:  # the computer has played its turn already
            q = order[(order.index(q) + 1) % len(order)]
        return q

    def build(self, menu, end):
        self.end = end
        self.lines = ["# options: " + " ".join(self.options),
                      "# Generated by tests/scenario/make_scripts.py; do not edit by hand.",
                      "Esc  # leave the help contents", menu + "  # the game mode"]
        _, first = self.runner.run(self.script(), self.options)
        self.accept([], first)
        player = HUMANS[self.mode][0]
        right_click = self.mouse
        for _ in range(400):
            step = self.plan(player)
            if step is None:
                break
            face, token = step
            new = self.throw(player, face)
            if "pass %d" % player in new:
                self.acknowledge(player)
            else:
                if token is None or not self.legal(player, token, face):
                    token = next(t for t in range(1, 5) if self.legal(player, t, face))
                # The right button at the cursor does nothing (once, in a mouse scenario).
                extra = ["buttons:2 wait:50 buttons:0"] if right_click else []
                right_click = False
                self.pick(player, token, extra)
            player = self.next_player(new)
        else:
            raise RuntimeError("%s: no capture or no token home after 400 throws" % self.name)

        if end == "finish":
            if self.record[-1] != "end finished":
                raise RuntimeError("%s: the game ends with %s" % (self.name, self.record[-1]))
            return
        if end == "die":
            self.throw(player, None, "Esc", expect_end=True)
        else:
            movable = [(d, t) for d in range(1, 6) for t in range(1, 5) if self.legal(player, t, d)]
            face = movable[0][0] if movable else 6
            self.throw(player, face)
            line = "shot:board.png Esc  # a picture of the board, then Esc at the cursor"
            new = self.try_step([line])
            if new != ["end aborted"]:
                raise RuntimeError("%s: Esc at the cursor gave %s" % (self.name, new))
            self.accept([line], new)
        # The menu is back with its bar on the mode played: Enter starts that mode again.
        self.accept(["Enter  # the same mode again"], self.try_step(["Enter"]))
        self.throw(HUMANS[self.mode][0], None, "Esc", expect_end=True)
        line = "\"u\" \"a\"  # quit"
        rc, lines = self.runner.run(self.script([line]), self.options)
        if rc != 0 or lines != self.record:
            raise RuntimeError("%s: quitting gave %d %s" % (self.name, rc, lines[len(self.record):]))
        self.lines.append(line)
        if not (self.captured and self.homed):
            raise RuntimeError("%s: no capture or no token home" % self.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "rubavec"))
    parser.add_argument("names", nargs="*", default=sorted(SCENARIOS))
    args = parser.parse_args()
    runner = Runner(args.binary)
    try:
        os.makedirs(SCRIPTS, exist_ok=True)
        for name in args.names:
            settings = SCENARIOS[name]
            builder = Builder(runner, name, **settings)
            builder.build(settings["menu"], settings["end"])
            with open(os.path.join(SCRIPTS, name + ".keys"), "w", encoding="utf-8") as keys:
                keys.write(builder.script())
            with open(os.path.join(SCRIPTS, name + ".record"), "w", encoding="utf-8") as record:
                record.write("\n".join(builder.record) + "\n")
            print("%s: %d record lines, %d runs" % (name, len(builder.record), runner.runs))
    finally:
        runner.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
