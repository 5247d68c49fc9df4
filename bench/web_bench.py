#!/usr/bin/python3
"""Measurements of the page against its goals, beside the native program, in one run.

  what the page transfers (all of it, uncompressed)                at most 400 KB
  the first frame after navigation, median                          within 150 ms
  every Chromium process's CPU while the demo plays                 at most 3% of one core
                          ... while the page idles at the main menu at most 0.3%
    (the native window's, from bench/window_bench.sh, and Chromium's own on an empty page and
    on a canvas changed as often as the demo changes the picture, in the same run)
  five demo games replayed at once from a key script in the page   within 2x the native
                                                                    headless wall time
  thirty demo games of the page's own build under node             within 2x the native CPU
  the picture's share of the page's width or height at 1920x937, 1366x657 and 390x844 (a
    phone, three device pixels each)                                at least 90%
                                               ... at 844x390        at least 80%
  everything the server sends on a first visit, with the service worker keeping its files
                                                                    at most 400 KB
  a session of ten minutes' play back on screen after a reload      within 1 s

Builds what it measures: the page and its node program (scripts/build-web.sh) and the native
program with its window benchmark (build/), unless RUBAVEC_BENCH_BUILD=0. The CPU of Chromium
is read from /proc for all of its processes (browser, renderer, GPU, audio and the other
services), not chromedriver's. BENCH_IDLE_SECONDS sets how long CPU is measured (20 s).
Usage: bench/web_bench.py [RUNS]
"""

import functools
import http.server
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(SOURCE, "data")
NATIVE = os.path.join(SOURCE, "build", "rubavec")
NODE_PROGRAM = os.path.join(SOURCE, "build-web", "rubavec-node.js")
ENV = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
SECONDS = float(os.environ.get("BENCH_IDLE_SECONDS", "20"))
TICKS = os.sysconf("SC_CLK_TCK")


def demos(games):
    """A key script that plays that many demo games, one after another, and quits."""
    return "Esc " + " ".join(['wait:600000 "o"'] * games) + ' wait:600000 "u" "a"\n'


EMPTY = 'Esc "u" "a"\n'


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Counting(Quiet):
    """Counts the bytes of the bodies it sends, by path (a 304 sends none)."""
    sent = {}

    def send_header(self, keyword, value):
        if keyword.lower() == "content-length":
            path = self.path.split("?")[0].lstrip("/") or "index.html"
            Counting.sent[path] = Counting.sent.get(path, 0) + int(value)
        super().send_header(keyword, value)


def build():
    jobs = str(max(1, min(8, (os.cpu_count() or 2) // 2)))
    run = functools.partial(subprocess.run, check=True, cwd=SOURCE, env=ENV,
                            stdout=subprocess.DEVNULL)
    run(["scripts/build-web.sh"], env=dict(ENV, RUBAVEC_JOBS=jobs))
    run(["cmake", "-S", ".", "-B", "build", "-G", "Ninja", "-DRUBAVEC_TESTS=ON"])
    run(["cmake", "--build", "build", "-j", jobs, "--target", "rubavec", "bench_window"])


def browser(profile):
    options = webdriver.ChromeOptions()
    for argument in ["--headless=new", "--window-size=1400,1100", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--autoplay-policy=no-user-gesture-required",
                     "--user-data-dir=" + profile]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = "/usr/bin/chromium"
    service = Service("/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    return driver, service


def wait_for(driver, condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if driver.execute_script("return !!(%s)" % condition):
            return True
        time.sleep(0.01)
    raise RuntimeError("timed out waiting for " + condition)


def processes(root):
    """The process and its descendants, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def chromium_ticks(service):
    """The CPU ticks (user and system) of each of Chromium's processes, with its kind."""
    ticks = {}
    for pid in processes(service.process.pid):
        try:
            with open("/proc/%d/stat" % pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open("/proc/%d/cmdline" % pid) as cmdline:
                words = cmdline.read().replace("\0", " ").split()
        except OSError:
            continue
        if not words or "chromedriver" in words[0]:
            continue
        kind = next((w[7:] for w in words if w.startswith("--type=")), "browser")
        kind += "".join(":" + w.rsplit(".", 1)[-1] for w in words
                        if w.startswith("--utility-sub-type="))
        ticks[pid] = (kind, int(fields[11]) + int(fields[12]))
    return ticks


def chromium_cpu(service, seconds):
    """Every Chromium process's share of one core over the seconds, in all and by kind."""
    before = chromium_ticks(service)
    start = time.time()
    time.sleep(seconds)
    after = chromium_ticks(service)
    elapsed = time.time() - start
    kinds = {}
    for pid, (kind, ticks) in after.items():
        kinds[kind] = kinds.get(kind, 0) + ticks - before.get(pid, (kind, 0))[1]
    share = {kind: 100.0 * ticks / TICKS / elapsed for kind, ticks in kinds.items()}
    return sum(share.values()), share


def page_figures(url, runs, work):
    """Transfer, first frames, and the CPU of the idle menu and of the demo."""
    driver, service = browser(os.path.join(work, "profile"))
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        firsts = []
        for _ in range(runs):
            driver.get(url + "?seed=1")
            wait_for(driver, "Rubavec.state().firstPaint", 10)
            state = driver.execute_script("return Rubavec.state()")
            firsts.append(state["firstPaint"])
        time.sleep(1)
        sizes = driver.execute_script("""
            const all = performance.getEntriesByType('navigation')
                .concat(performance.getEntriesByType('resource'));
            return all.map(e => [e.name.split('/').pop() || 'index.html', e.decodedBodySize]);""")
        # A key allows sound: the menu idles with its audio context suspended, the demo sounds.
        ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        time.sleep(3)
        idle = chromium_cpu(service, SECONDS)
        idle_state = driver.execute_script("return Rubavec.state()")
        ActionChains(driver).send_keys("o").perform()
        time.sleep(2)
        demo = chromium_cpu(service, SECONDS)
        return firsts, sizes, idle, demo, idle_state
    finally:
        driver.quit()


def replay_figures(site, url, runs, work):
    """Five demo games replayed at once in the page, and no games: from the page's start
    until it says that the program ended."""
    driver, _ = browser(os.path.join(work, "replay-profile"))
    times = {}
    try:
        for name, script in [("five", demos(5)), ("none", EMPTY)]:
            with open(os.path.join(site, name + ".keys"), "w", encoding="utf-8") as out:
                out.write(script)
            times[name] = []
            for _ in range(runs):
                driver.get(url + "?seed=1&mute=1&record=1&keys=%s.keys" % name)
                wait_for(driver, "Rubavec.state().endedAt", 120)
                state = driver.execute_script("return Rubavec.state()")
                times[name].append((state["endedAt"] - state["started"]) / 1000)
            if name == "five":
                record = driver.execute_script("return Rubavec.readRecord()")
    finally:
        driver.quit()
    return times, record


def wall_seconds(command):
    start = time.perf_counter()
    subprocess.run(command, cwd=DATA, env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def cpu_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, cwd=DATA, env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def script_file(work, name, text):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    return path


def native_replay(runs, work):
    """The native headless program's wall time on the five games, and its record."""
    keys = script_file(work, "five.keys", demos(5))
    record = os.path.join(work, "five.record")
    args = [NATIVE, "--headless", "--seed=1", "--mute", "--keys=" + keys]
    seconds = min(wall_seconds(args) for _ in range(runs))
    subprocess.run(args + ["--record=" + record], cwd=DATA, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(record, encoding="utf-8") as text:
        return seconds, text.read()


def node_figures(runs, work):
    """Thirty demo games, native and the page's build under node: CPU and records."""
    keys = script_file(work, "thirty.keys", demos(30))
    empty = script_file(work, "empty.keys", EMPTY)
    programs = {"native": [NATIVE], "node": ["node", "--no-experimental-fetch", NODE_PROGRAM]}
    times, records = {}, {}
    for name, program in programs.items():
        record = os.path.join(work, name + ".record")
        args = program + ["--headless", "--seed=1", "--mute", "--keys=" + keys]
        times[name] = min(cpu_seconds(args) for _ in range(runs))
        subprocess.run(args + ["--record=" + record], cwd=DATA, env=ENV, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(record, encoding="utf-8") as text:
            records[name] = text.read()
    startup = min(cpu_seconds(programs["node"] + ["--headless", "--keys=" + empty])
                  for _ in range(runs))
    return times, startup, records["native"].count("end finished"), records


# The picture's box and the page's size, in CSS pixels.
PICTURE = """
const box = document.getElementById('screen').getBoundingClientRect();
return [box.width, box.height, innerWidth, innerHeight];
"""


def layout_figures(url, work):
    """The picture's share of the page's width and height on four screens."""
    driver, _ = browser(os.path.join(work, "layout-profile"))
    figures = []
    try:
        for width, height, ratio, touch in [(1920, 937, 1, False), (1366, 657, 1, False),
                                            (390, 844, 3, True), (844, 390, 3, True)]:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
                "enabled": touch, "maxTouchPoints": 5 if touch else 1})
            driver.get(url + "?seed=1")
            wait_for(driver, "Rubavec.state().firstPaint", 10)
            time.sleep(0.3)
            box_width, box_height, page_width, page_height = driver.execute_script(PICTURE)
            figures.append(("%dx%d%s" % (width, height, " touch, %d device pixels" % ratio
                                          if touch else ""),
                            box_width, box_height, box_width / page_width,
                            box_height / page_height))
    finally:
        driver.quit()
    return figures


def first_visit(url, work):
    """What the server sends on a first visit with a fresh profile and the browser's cache, until
    the service worker has kept the page's files."""
    Counting.sent = {}
    driver, _ = browser(os.path.join(work, "first-profile"))
    try:
        driver.get(url + "?seed=1")
        wait_for(driver, "Rubavec.state().firstPaint", 10)
        wait_for(driver, "navigator.serviceWorker.controller", 20)
        time.sleep(1)
    finally:
        driver.quit()
    return dict(Counting.sent)


# Ten minutes of play: four players, a key every second and a half, then the game ended and
# two pages of the help opened, a screen the session shows only at its end.
TEN_MINUTES = "wait:300 Esc wait:300 Space " + "wait:1500 Enter " * 400 + \
    "wait:500 Esc wait:500 F1 wait:300 PgDn wait:300 PgDn\n"

# Polls the page's screen until it is the picture the address names; gives when, after the
# navigation's start, in ms.
BACK_ON_SCREEN = """
const [url, done] = arguments;
const image = new Image();
image.onload = () => {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const expected = context.getImageData(0, 0, image.width, image.height).data;
  const look = () => {
    Rubavec.capture('now');
    const shown = Rubavec.captures.now;
    if (shown && shown.width === image.width &&
        shown.data.every((value, i) => value === expected[i])) {
      done(performance.now());
      return;
    }
    if (performance.now() > 20000) { done(-1); return; }
    setTimeout(look, 50);
  };
  look();
};
image.src = url;
"""


def session_figures(site, url, runs, work):
    """A session of ten minutes' play, kept as the page keeps it, back on screen after a load:
    ms from the navigation's start to the screen the session ended on."""
    keys = script_file(work, "ten.keys", TEN_MINUTES)
    recording = os.path.join(work, "session.keys")
    subprocess.run([NATIVE, "--headless", "--seed=1", "--mute", "--keys=" + keys,
                    "--record-keys=" + recording, "--screenshot=" + os.path.join(site, "end.png")],
                   cwd=DATA, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(recording, encoding="utf-8") as text:
        kept = text.read()
    with open(os.path.join(site, "program.js"), encoding="utf-8") as text:
        build_id = re.search(r"['\"]([0-9a-f]{16})['\"]", text.read()).group(1)
    session = json.dumps({"build": build_id, "keys": kept})
    driver, _ = browser(os.path.join(work, "session-profile"))
    times = []
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "window.RubavecTesting = true;"})
        for run in range(runs):
            plant = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
                "source": "localStorage.setItem(%s, %s);" % (
                    json.dumps("rubavec-session --seed=1 --mute"), json.dumps(session))})
            driver.get(url + "?seed=1&mute=1")
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": plant["identifier"]})
            driver.set_script_timeout(30)
            times.append(driver.execute_async_script(BACK_ON_SCREEN, "end.png"))
            driver.get("about:blank")
    finally:
        driver.quit()
    return len(kept), times


# What Chromium itself costs, beside the page: an empty page, and a page that changes a die's
# worth of a canvas the size of the game's frame, shown at the picture's size, as often as the
# demo changes its picture (34 times a second).
EMPTY_PAGE = '<!doctype html><body style="background:#000">'
CHANGING_PAGE = """<!doctype html><body style="background:#000;margin:0">
<canvas id="c" width="640" height="480" style="width:1280px;height:960px"></canvas><script>
const context = document.getElementById('c').getContext('2d');
const patch = context.createImageData(32, 32);
let count = 0;
function change() {
  count++;
  for (let i = 0; i < patch.data.length; i += 4) { patch.data[i] = count * 37; patch.data[i + 3] = 255; }
  context.putImageData(patch, 100, 100);
  setTimeout(change, 29);
}
change();
</script>"""


def floor_figures(site, url, work):
    """Every Chromium process's CPU on the empty page and on the changing canvas."""
    figures = {}
    driver, service = browser(os.path.join(work, "floor-profile"))
    try:
        for name, text in [("empty", EMPTY_PAGE), ("changing", CHANGING_PAGE)]:
            with open(os.path.join(site, name + ".html"), "w", encoding="utf-8") as out:
                out.write(text)
            driver.get(url.replace("index.html", name + ".html"))
            time.sleep(3)
            figures[name] = chromium_cpu(service, SECONDS)
    finally:
        driver.quit()
    return figures


def window_figures():
    """The native window's idle and demo CPU, from its own benchmark."""
    result = subprocess.run(
        ["bench/window_bench.sh", "build", "--benchmark_filter=IdleCpu/rubavec|DemoCpu"],
        cwd=SOURCE, env=dict(ENV, BENCH_IDLE_SECONDS=str(int(SECONDS))), capture_output=True,
        text=True, check=False)
    return [re.sub(r"\s+", " ", line) for line in result.stdout.splitlines()
            if re.match(r"(IdleCpu|DemoCpu)", line) and not re.search(r"_(mean|stddev|cv)\b", line)]


def shares(figure):
    total, kinds = figure
    return "%.2f%% (%s)" % (total, ", ".join("%s %.2f%%" % (kind, share) for kind, share
                                              in sorted(kinds.items(), key=lambda k: -k[1])
                                              if share >= 0.005))


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    if os.environ.get("RUBAVEC_BENCH_BUILD", "1") != "0":
        build()
    work = tempfile.mkdtemp(prefix="rubavec-web-bench-")
    site = os.path.join(work, "site")
    shutil.copytree(os.path.join(SOURCE, "build-web", "page"), site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Counting, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    try:
        firsts, sizes, idle, demo, idle_state = page_figures(url, runs, work)
        replays, page_record = replay_figures(site, url, runs, work)
        layout = layout_figures(url, work)
        visit = first_visit(url, work)
        session_size, session_back = session_figures(site, url, runs, work)
        floor = floor_figures(site, url, work)
    finally:
        server.shutdown()
    native_five, native_record = native_replay(runs, work)
    node_times, startup, games, records = node_figures(runs, work)
    window = window_figures()

    total = sum(size for _, size in sizes)
    print("Transfer: %.1f KB (goal at most 400 KB)" % (total / 1024))
    for name, size in sorted(sizes, key=lambda s: -s[1]):
        print("  %-22s %8.1f KB" % (name, size / 1024))
    print("First frame painted: median %.0f ms, worst %.0f ms of %d loads (goal median within "
          "150 ms)" % (statistics.median(firsts), max(firsts), len(firsts)))
    print("Chromium idle at the main menu, %g s: %s (goal at most 0.3%%); audio %s"
          % (SECONDS, shares(idle), idle_state["audio"]))
    print("Chromium playing the demo, %g s: %s (goal at most 3%%)" % (SECONDS, shares(demo)))
    for line in window:
        print("  native window: " + line)
    print("  Chromium alone: an empty page %s; a 640x480 canvas shown at 1280x960, 32x32 of it "
          "changed 34 times a second, %s" % (shares(floor["empty"]), shares(floor["changing"])))
    five, none = min(replays["five"]), min(replays["none"])
    print("Five demo games replayed in the page: %.3f s from the page's start to the end "
          "(best of %d; with no games %.3f s), native headless %.3f s wall: %.1fx, the games "
          "alone %.1fx (goal within 2x); records %s"
          % (five, runs, none, native_five, five / native_five, (five - none) / native_five,
             "identical" if page_record == native_record else "DIFFER"))
    ratio = node_times["node"] / node_times["native"]
    games_only = (node_times["node"] - startup) / node_times["native"]
    print("%d demo games: native %.3f s, the page's build under node %.3f s of CPU (%.2fx; "
          "%.2fx without node's start of %.3f s; goal within 2x); records %s"
          % (games, node_times["native"], node_times["node"], ratio, games_only, startup,
             "identical" if records["native"] == records["node"] else "DIFFER"))
    for what, width, height, across, down in layout:
        print("Picture at %s: %.0fx%.0f CSS pixels, %.0f%% of the width, %.0f%% of the height "
              "(goal at least %d%% of one)" % (what, width, height, across * 100, down * 100,
                                               80 if what.startswith("844x390") else 90))
    print("First visit, all the server sent until the service worker kept the page: %.1f KB "
          "(goal at most 400 KB)" % (sum(visit.values()) / 1024))
    for name, size in sorted(visit.items(), key=lambda s: -s[1]):
        print("  %-22s %8.1f KB" % (name, size / 1024))
    print("A session of ten minutes' play (%d bytes of keys) back on screen after a load: median "
          "%.0f ms, worst %.0f ms of %d (goal within 1 s)"
          % (session_size, statistics.median(session_back), max(session_back), len(session_back)))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
