#!/usr/bin/python3
"""Measurements of the page against its goals, in headless Chromium and under node.

  what the page transfers (all of it, uncompressed)        at most 400 KB
  the first frame after navigation                           within 300 ms
  the page idle at the main menu (Chromium's task time)      under 1% of one core
  thirty demo games built for WebAssembly, under node       within 2x the native CPU time

Builds what it measures: the page (scripts/build-web.sh), the node program optimised for
speed (build-web-speed/, -O3 with link-time optimisation) and the native program (build/), unless RUBAVEC_BENCH_BUILD=0.
Usage: bench/web_bench.py [RUNS].
"""

import functools
import http.server
import os
import resource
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
# Demo games in one run: enough that node's start and its compiling of the program, paid once,
# do not hide what the games themselves cost.
Games = 30
ENV = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def build():
    jobs = str(max(1, (os.cpu_count() or 2) // 2))
    run = functools.partial(subprocess.run, check=True, cwd=SOURCE, env=ENV,
                            stdout=subprocess.DEVNULL)
    run(["scripts/build-web.sh"], env=dict(ENV, RUBAVEC_JOBS=jobs))
    run(["emcmake", "cmake", "-S", ".", "-B", "build-web-speed", "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -flto",
         "-DCMAKE_EXE_LINKER_FLAGS=-flto"])
    run(["cmake", "--build", "build-web-speed", "-j", jobs, "--target", "rubavec-node"])
    run(["cmake", "-S", ".", "-B", "build", "-G", "Ninja"])
    run(["cmake", "--build", "build", "-j", jobs, "--target", "rubavec"])


def browser(profile):
    options = webdriver.ChromeOptions()
    for argument in ["--headless=new", "--no-sandbox", "--window-size=1400,1100",
                     "--user-data-dir=" + profile]:
        options.add_argument(argument)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    return driver


def wait_for(driver, condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if driver.execute_script("return !!(%s)" % condition):
            return True
        time.sleep(0.02)
    raise RuntimeError("timed out waiting for " + condition)


def page_figures(url, runs, profile):
    driver = browser(profile)
    try:
        firsts = []
        for _ in range(runs):
            driver.get(url)
            wait_for(driver, "Rubavec.state().firstPaint", 10)
            firsts.append(driver.execute_script("return Rubavec.state().firstPaint"))
        time.sleep(1)
        sizes = driver.execute_script("""
            const all = performance.getEntriesByType('navigation')
                .concat(performance.getEntriesByType('resource'));
            return all.map(e => [e.name.split('/').pop() || 'index.html', e.decodedBodySize]);""")
        ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        time.sleep(2)
        driver.execute_cdp_cmd("Performance.enable", {})
        metrics = lambda: {m["name"]: m["value"] for m in
                           driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
        before = metrics()
        time.sleep(10)
        after = metrics()
        idle = (after["TaskDuration"] - before["TaskDuration"]) / (after["Timestamp"] - before["Timestamp"])
        return firsts, sizes, idle
    finally:
        driver.quit()


def cpu_seconds(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, cwd=cwd, env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def demo_figures(runs, work):
    script = os.path.join(work, "demos.keys")
    with open(script, "w", encoding="utf-8") as out:
        out.write("Esc " + " ".join(['wait:600000 "o"'] * Games) + "\n")
    data = os.path.join(SOURCE, "data")
    records = {}
    times = {}
    programs = {
        "native": [os.path.join(SOURCE, "build", "rubavec")],
        "wasm": ["node", "--no-experimental-fetch",
                 os.path.join(SOURCE, "build-web-speed", "rubavec-node.js")],
    }
    for name, program in programs.items():
        record = os.path.join(work, name + ".record")
        args = program + ["--headless", "--seed=1", "--keys=" + script, "--record=" + record]
        times[name] = min(cpu_seconds(args, data) for _ in range(runs))
        with open(record, encoding="utf-8") as text:
            records[name] = text.read()
    # What node itself costs to start and load the program, measured on a run without games.
    empty = os.path.join(work, "empty.keys")
    with open(empty, "w", encoding="utf-8") as out:
        out.write("Esc\n")
    startup = min(cpu_seconds(programs["wasm"] + ["--headless", "--keys=" + empty], data)
                  for _ in range(runs))
    games = records["native"].count("end finished")
    return times, startup, games, records["native"] == records["wasm"]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    if os.environ.get("RUBAVEC_BENCH_BUILD", "1") != "0":
        build()
    work = tempfile.mkdtemp(prefix="rubavec-web-bench-")
    page = os.path.join(SOURCE, "build-web", "page")
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        firsts, sizes, idle = page_figures(url, runs, os.path.join(work, "profile"))
    finally:
        server.shutdown()
    times, startup, games, same = demo_figures(runs, work)

    total = sum(size for _, size in sizes)
    print("Transfer: %.1f KB (goal at most 400 KB)" % (total / 1024))
    for name, size in sorted(sizes, key=lambda s: -s[1]):
        print("  %-14s %8.1f KB" % (name, size / 1024))
    print("First frame: median %.0f ms, worst %.0f ms of %d loads (goal within 300 ms)"
          % (statistics.median(firsts), max(firsts), len(firsts)))
    print("Idle at the main menu: %.2f%% of one core over 10 s (goal under 1%%)" % (idle * 100))
    ratio = times["wasm"] / times["native"]
    games_only = (times["wasm"] - startup) / times["native"]
    print("%d demo games: native %.3f s, WebAssembly under node %.3f s of CPU (%.2fx; %.2fx "
          "without node's start of %.3f s; goal within 2x); records %s"
          % (games, times["native"], times["wasm"], ratio, games_only, startup,
             "identical" if same else "DIFFER"))


if __name__ == "__main__":
    main()
