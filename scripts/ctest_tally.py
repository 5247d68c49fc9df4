#!/usr/bin/python3
"""Turns ctest's JUnit report into test.sh's tally: a line a test, "passed NAME", "failed NAME"
or "skipped NAME: WHY", the reason read from the test's own output.
Usage: ctest_tally.py REPORT.xml [SUFFIX]   (SUFFIX follows each name, as " (sanitizers)")
"""

import sys
import xml.etree.ElementTree as ET


def skip_reason(output):
    """What a skipped test said: Google Test's message after "Skipped", or a script's
    "skipped: ..." line, or else its last line."""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            message = []
            for rest in lines[i + 1:]:
                if rest.startswith("[  SKIPPED ]"):
                    break
                message.append(rest)
            if message:
                return " ".join(message)
    for line in reversed(lines):
        if line.lower().startswith("skipped:"):
            return line[len("skipped:"):].strip()
    return lines[-1] if lines else "no reason given"


def main():
    suffix = sys.argv[2] if len(sys.argv) > 2 else ""
    for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
        name = case.get("name") + suffix
        if case.find("skipped") is not None:
            output = case.findtext("system-out") or ""
            print(f"skipped {name}: {skip_reason(output)}")
        elif case.find("failure") is not None or case.find("error") is not None:
            print(f"failed {name}")
        else:
            print(f"passed {name}")


if __name__ == "__main__":
    main()
