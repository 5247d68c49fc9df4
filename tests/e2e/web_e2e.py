#!/usr/bin/python3
"""End-to-end test of the page in headless Chromium.

Serves the built page from a scratch folder, drives Chromium through chromedriver and compares
what the page shows and records with the native headless program given the same input.
Usage: web_e2e.py NATIVE_BUILD_DIR WEB_BUILD_DIR. Exit 0 passed, 1 failed, 77 skipped.
"""

import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(77)

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = os.path.join(SOURCE, "tests", "scenario", "scripts")
FAILURES = []


def fail(what):
    print("FAIL: " + what)
    FAILURES.append(what)


def check(condition, what):
    if not condition:
        fail(what)
    return condition


class Site:
    """A scratch folder with the page, served on 127.0.0.1 for the test's lifetime."""

    def __init__(self, page, work):
        self.root = os.path.join(work, "site")
        shutil.copytree(page, self.root)
        handler = functools.partial(Quiet, directory=self.root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        return path


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def native(build, site, name, script, options):
    """Runs the native headless program on a key script; its shots go to native/NAME-SHOT."""
    folder = os.path.join(site.root, "native")
    os.makedirs(folder, exist_ok=True)
    script = script.replace("shot:", "shot:%s/%s-" % (folder, name))
    keys = site.write("native/%s.keys" % name, script)
    record = os.path.join(folder, name + ".record")
    subprocess.run([os.path.join(build, "rubavec"), "--headless", "--keys=" + keys,
                    "--record=" + record, "--shot-folder=" + folder] + options,
                   cwd=os.path.join(SOURCE, "data"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
    with open(record, encoding="utf-8") as text:
        return text.read()


# The RGBA bytes of a loaded image, for the scripts below.
PIXELS_OF = """
function pixelsOf(image) {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, image.width, image.height).data;
}
"""

# Compares a capture of the page with a PNG served beside it, pixel by pixel, in the page.
COMPARE = PIXELS_OF + """
const [name, url, done] = arguments;
const shown = Rubavec.captures[name];
if (!shown) { done('no capture ' + name); return; }
const image = new Image();
image.onerror = () => done('cannot load ' + url);
image.onload = () => {
  if (image.width !== shown.width || image.height !== shown.height) {
    done('size ' + shown.width + 'x' + shown.height + ', expected ' + image.width + 'x' + image.height);
    return;
  }
  const expected = pixelsOf(image);
  let differ = 0;
  for (let i = 0; i < expected.length; i += 4)
    if (expected[i] !== shown.data[i] || expected[i + 1] !== shown.data[i + 1] ||
        expected[i + 2] !== shown.data[i + 2]) ++differ;
  done(differ ? differ + ' pixels differ' : '');
};
image.src = url;
"""

# Samples a page screenshot at the centre of every emulated pixel of the canvas and compares
# the colours with a capture: the picture on screen is the frame, sharply scaled.
ON_SCREEN = PIXELS_OF + """
const [name, png, done] = arguments;
const shown = Rubavec.captures[name];
const box = document.getElementById('screen').getBoundingClientRect();
const ratio = window.devicePixelRatio || 1;
const image = new Image();
image.onload = () => {
  const page = pixelsOf(image);
  let differ = 0;
  for (let y = 0; y < shown.height; ++y) {
    const py = Math.floor((box.top + (y + 0.5) * box.height / shown.height) * ratio);
    for (let x = 0; x < shown.width; ++x) {
      const px = Math.floor((box.left + (x + 0.5) * box.width / shown.width) * ratio);
      const a = (py * image.width + px) * 4, b = (y * shown.width + x) * 4;
      if (page[a] !== shown.data[b] || page[a + 1] !== shown.data[b + 1] ||
          page[a + 2] !== shown.data[b + 2]) ++differ;
    }
  }
  done(differ ? differ + ' pixels differ on screen' : '');
};
image.src = 'data:image/png;base64,' + png;
"""


class Page:
    def __init__(self, driver, site):
        self.driver = driver
        self.site = site

    def screen(self, width=1400, height=1100, ratio=1, touch=False):
        """The page's size in CSS pixels, its device pixels per CSS pixel, and touch."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def open(self, query="", keep=False):
        """Loads the page; unless keep, with no session kept from an earlier load."""
        if not keep:
            self.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
                "origin": self.site.url.rstrip("/"), "storageTypes": "local_storage"})
        self.driver.get(self.site.url + "index.html" + query)
        self.wait_for("Rubavec.state().firstFrame || Rubavec.state().ended", 10)

    def state(self):
        return self.driver.execute_script("return Rubavec.state()")

    def wait_for(self, condition, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.driver.execute_script("return !!(%s)" % condition):
                return True
            time.sleep(0.05)
        return False

    def run_to_end(self, query):
        """Opens the page with query, waits until the program has ended, and gives its state."""
        self.open(query)
        self.wait_for("Rubavec.state().ended", 10)
        return self.state()

    def capture(self, name):
        self.driver.execute_script("Rubavec.capture(arguments[0])", name)

    def same_as(self, capture, png, what):
        result = self.driver.execute_async_script(COMPARE, capture, png)
        return check(result == "", "%s: %s" % (what, result))

    def canvas(self):
        return self.driver.find_element("id", "screen")

    def keys(self, *keys):
        for key in keys:
            ActionChains(self.driver).send_keys(key).perform()
            time.sleep(0.4)

    def record(self):
        return self.driver.execute_script("return Rubavec.readRecord()")


def replays(page, build):
    """Key scripts replay on the emulated clock: the same record and the same screens."""
    for mode in ["mode1", "mode2", "mode3", "mode4"]:
        with open(os.path.join(SCRIPTS, mode + ".keys"), encoding="utf-8") as text:
            script = text.read()
        options = script.splitlines()[0].split(":", 1)[1].split()
        with open(os.path.join(SCRIPTS, mode + ".record"), encoding="utf-8") as text:
            expected = text.read()
        page.site.write(mode + ".keys", script)
        query = "?record=1&keys=%s.keys&" % mode + "&".join(o[2:] for o in options)
        page.open(query)
        check(page.wait_for("Rubavec.state().ended", 60), mode + ": the replay did not end")
        check(page.record() == expected, mode + ": the record differs from the native one")
        check("Hra skončila." in page.driver.find_element("id", "end").text,
              mode + ": the end of the program is not shown")
        if "shot:board.png" in script:
            native(build, page.site, mode, script, options)
            page.same_as("board.png", "native/%s-board.png" % mode, mode + " board")

    # Each adapter: the help, the main menu and the board, and the picture's shape on screen.
    script = "wait:300 shot:help.png Esc wait:300 shot:menu.png Enter wait:1500 shot:board.png\n"
    page.site.write("screens.keys", script)
    for adapter, width, height in [("vga", 640, 480), ("ega", 640, 350), ("herc", 720, 348)]:
        native(build, page.site, adapter, script, ["--seed=3", "--adapter=" + adapter])
        page.open("?seed=3&keys=screens.keys&adapter=" + adapter)
        page.wait_for("Rubavec.captures['board.png']", 20)
        for shot in ["help", "menu", "board"]:
            page.same_as(shot + ".png", "native/%s-%s.png" % (adapter, shot), adapter + " " + shot)
        box = page.canvas().rect
        check(abs(box["width"] * 3 - box["height"] * 4) <= 4,
              "%s: the picture is %gx%g, not 4:3" % (adapter, box["width"], box["height"]))
        # A whole scale where one fills the page nearly as well as the largest fit (720 pixels
        # across do not: Hercules is the largest fit).
        if adapter == "herc":
            check(box["width"] == 1400, "herc: the picture is %g wide, not 1400" % box["width"])
        else:
            check(box["width"] % width == 0, "%s: the scale is not whole" % adapter)
        if adapter == "vga":
            with open(os.path.join(page.site.root, "..", "screenshot.png"), "wb") as out:
                out.write(page.driver.get_screenshot_as_png())
        # The main menu stands still: the screen shows the canvas's frame, sharply scaled.
        page.open("?seed=3&adapter=" + adapter)
        page.keys(Keys.ESCAPE)
        time.sleep(0.3)
        page.capture("still")
        result = page.driver.execute_async_script(
            ON_SCREEN, "still", page.driver.get_screenshot_as_base64())
        check(result == "", "%s on screen: %s" % (adapter, result))


def typed(page, build):
    """Real key, mouse and touch events on the real clock give what the same input gives."""
    script = ("wait:300 shot:start.png buttons:2 buttons:0 wait:300 shot:menu.png "
              "F1 wait:300 shot:help.png buttons:1 buttons:0 wait:300 shot:tapped.png "
              "buttons:2 buttons:0 wait:300 shot:two.png\n")
    native(build, page.site, "typed", script, ["--seed=1"])
    page.open("?seed=1&record=1")
    time.sleep(0.5)
    page.capture("start")
    page.same_as("start", "native/typed-start.png", "the first screen")

    ActionChains(page.driver).context_click(page.canvas()).perform()
    time.sleep(0.5)
    page.capture("menu")
    page.same_as("menu", "native/typed-menu.png", "after a right click")

    page.keys(Keys.F1)
    page.capture("help")
    page.same_as("help", "native/typed-help.png", "after F1")

    # A tap is a left click, a two-finger tap a right one.
    box = page.canvas().rect
    x, y = box["x"] + box["width"] / 2, box["y"] + box["height"] / 2
    for fingers, shot in [(1, "tapped"), (2, "two")]:
        points = [{"x": x + 40 * i, "y": y, "id": i + 1} for i in range(fingers)]
        page.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": points})
        page.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.5)
        page.capture(shot)
        page.same_as(shot, "native/typed-%s.png" % shot, "after a tap of %d fingers" % fingers)

    # The key 4 of a Czech layout types č: Kamenický 0x87 with the scan code of 4.
    page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
        "type": "keyDown", "code": "Digit4", "key": "č", "text": "č", "windowsVirtualKeyCode": 52})
    page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
        "type": "keyUp", "code": "Digit4", "key": "č", "windowsVirtualKeyCode": 52})
    last = page.driver.execute_script("return Module._rubavec_last_key()")
    check(last == 0x8705, "a Czech letter arrived as %#x, not 0x8705" % last)

    # Silent at the main menu, the audio context is suspended. Closed then, it is replaced at
    # the next tone, and the demo's tones reach Web Audio (the key that starts the demo given
    # straight to the program, so that it is not a gesture that makes a new context).
    page.driver.execute_script("Rubavec.keepTones(100000)")
    page.keys(Keys.ESCAPE, Keys.ESCAPE)
    check(page.wait_for("Rubavec.state().audio === 'suspended'", 3),
          "the audio context still %s after a silence" % page.state()["audio"])
    page.driver.execute_script("Rubavec.audioContext().close()")
    page.wait_for("Rubavec.state().audio === 'closed'", 3)
    page.driver.execute_script(
        "Module.ccall('rubavec_key', null, ['string', 'number', 'number'], ['KeyO', 111, 0])")
    page.wait_for("Rubavec.readRecord().split('\\n').length > 12", 30)
    check(page.state()["audio"] in ("running", "suspended"),
          "the closed audio context was not replaced: %s" % page.state()["audio"])
    tones = page.driver.execute_script("return Rubavec.tones")
    # Each tone lasts on the audio clock what it lasted on the emulated PC's clock.
    timed = [t for t in tones if t["scheduled"]]
    lengths = [(b["at"] - a["at"], (b["emulated"] - a["emulated"]) / 1000)
               for a, b in zip(timed, timed[1:]) if a["hz"] and not b["hz"]]
    check(lengths and all(abs(audio - emulated) < 0.002 for audio, emulated in lengths),
          "tone lengths on the audio clock and the emulated one: %s" % lengths[:5])
    demo = native(build, page.site, "demo", "Esc \"o\"\n", ["--seed=1"])
    played = page.record().splitlines()[:12]
    check(played == demo.splitlines()[:12], "the demo differs from the native one: %s" % played)


def quits(page):
    """Ukončení, Ano typed at the menu ends the program, and the page says so."""
    page.open("?seed=1")
    page.keys(Keys.ESCAPE, "u", "a")
    check(page.wait_for("Rubavec.state().ended", 10) and
          "Hra skončila." in page.driver.find_element("id", "end").text,
          "quitting from the menu: the page does not say that the game has ended")


def idles(page):
    """Waiting at the main menu, the page draws nothing and wakes about once a second."""
    page.open("?seed=1")
    page.keys(Keys.ESCAPE)
    time.sleep(2)
    before = page.state()
    time.sleep(5)
    after = page.state()
    check(after["draws"] == before["draws"],
          "idle, the page drew %d times in 5 s" % (after["draws"] - before["draws"]))
    check(after["wakes"] - before["wakes"] <= 10,
          "idle, the page woke %d times in 5 s" % (after["wakes"] - before["wakes"]))
    check(after["audio"] != "running", "idle, the audio context is %s" % after["audio"])


def bad_input(page):
    """Bad options, key scripts and missing files give a clear line, never a blank page."""
    page.site.write("bad.keys", "Esc Frobnicate\n")
    cases = [
        ("?adapter=bogus", "bad value 'bogus' for 'adapter=bogus'"),
        ("?seed=-1", "bad value '-1' for 'seed=-1'"),
        ("?scale=99", "bad value '99' for 'scale=99'"),
        ("?mute=yes", "option 'mute=yes' takes no value"),
        ("?keys=missing.keys", "cannot fetch the key script 'missing.keys'"),
        ("?keys=bad.keys", "unknown token 'Frobnicate'"),
    ]
    for query, message in cases:
        state = page.run_to_end(query)
        check(state["ended"] and message in state["text"],
              "%s: expected '%s', the page says %r" % (query, message, state["text"]))
    os.rename(os.path.join(page.site.root, "RUBAVEC.HLP"), os.path.join(page.site.root, "HLP"))
    state = page.run_to_end("")
    check("Soubor RUBAVEC.HLP musí být na aktuálním direktoráři !" in state["text"],
          "a missing help file: the page says %r" % state["text"])
    os.rename(os.path.join(page.site.root, "HLP"), os.path.join(page.site.root, "RUBAVEC.HLP"))

    # A program that fails as it loads, or that cannot be fetched at all.
    wasm = os.path.join(page.site.root, "rubavec.wasm")
    os.rename(wasm, wasm + ".kept")
    for broken, message in [(b"not a program", "expected magic word"),
                            (None, "cannot load 'rubavec.wasm' (HTTP 404)")]:
        if broken:
            with open(wasm, "wb") as out:
                out.write(broken)
        state = page.run_to_end("")
        check(state["ended"] and message in state["text"],
              "a broken program: the page says %r" % state["text"])
        if broken:
            os.remove(wasm)
    os.rename(wasm + ".kept", wasm)

    # Muted, the demo's tones never reach Web Audio.
    page.open("?mute=1&seed=1")
    page.driver.execute_script("Rubavec.keepTones(100000)")
    page.keys(Keys.ESCAPE, "o")
    time.sleep(2)
    check(page.driver.execute_script("return Rubavec.tones.length") == 0, "muted, tones were made")


def browser(work, profile, language="cs"):
    """Chromium with a fresh profile; the page keeps its screens for the test to read back."""
    options = webdriver.ChromeOptions()
    arguments = ["--headless=new", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1400,1100", "--force-device-scale-factor=1",
                 "--autoplay-policy=no-user-gesture-required", "--lang=" + language,
                 "--user-data-dir=" + os.path.join(work, profile)]
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")
    for argument in arguments:
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(30)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                           {"source": "window.RubavecTesting = true;"})
    # The service worker is tested on its own; elsewhere every load comes from the server.
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    return driver


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for tool in ["/usr/bin/chromium", "/usr/bin/chromedriver"]:
        if not os.path.exists(tool):
            print("skipped: %s is not installed" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="rubavec-web-")
    site = Site(os.path.join(web, "page"), work)
    driver = browser(work, "profile")
    try:
        page = Page(driver, site)
        page.screen()
        for part in [replays, typed]:
            part(page, build)
        quits(page)
        idles(page)
        bad_input(page)
    finally:
        driver.quit()
        site.server.shutdown()
    shot = os.path.join(work, "screenshot.png")
    if os.path.exists(shot):
        shutil.copy(shot, os.path.join(web, "screenshot.png"))
    if FAILURES:
        print("files kept in " + work)
        return 1
    shutil.rmtree(work)
    print("web end-to-end: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
