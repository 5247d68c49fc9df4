#!/usr/bin/python3
"""End-to-end test of the page in headless Chromium.

Serves the built page from a scratch folder, drives Chromium through chromedriver and compares
what the page shows and records with the native headless program given the same input.
Usage: web_e2e.py NATIVE_BUILD_DIR WEB_BUILD_DIR [PART...] (all parts by default; the names
are those of main's table). Exit 0 passed, 1 failed, 77 skipped.
"""

import functools
import http.server
import os
import re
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

    def __init__(self, page, work, name="site"):
        self.root = os.path.join(work, name)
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
image.onerror = () => done('cannot load ' + (url.startsWith('data:') ? 'the picture' : url));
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
# the colours with a capture, each within the tolerance: the picture on screen is the frame,
# sharply scaled.
ON_SCREEN = PIXELS_OF + """
const [name, png, tolerance, done] = arguments;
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
      if (Math.abs(page[a] - shown.data[b]) > tolerance ||
          Math.abs(page[a + 1] - shown.data[b + 1]) > tolerance ||
          Math.abs(page[a + 2] - shown.data[b + 2]) > tolerance) ++differ;
    }
  }
  done(differ ? differ + ' pixels differ on screen' : '');
};
image.src = 'data:image/png;base64,' + png;
"""


# What a test's page is told before its own scripts run: keep the screens for the test.
TESTING = "window.RubavecTesting = true;"


# Compares a page screenshot with the capture drawn as the page should show it at a size that is
# not a whole scale: scaled up by the whole factor with square pixels, then smoothly down to
# the picture's size. Gives '' when no device pixel differs by more than the tolerance.
SHARP_FIT = PIXELS_OF + """
const [name, png, tolerance, done] = arguments;
const shown = Rubavec.captures[name];
const screen = document.getElementById('screen');
const box = screen.getBoundingClientRect();
const ratio = window.devicePixelRatio || 1;
const frame = document.createElement('canvas');
frame.width = shown.width;
frame.height = shown.height;
frame.getContext('2d').putImageData(shown, 0, 0);
const up = document.createElement('canvas');
up.width = screen.width;
up.height = screen.height;
const upContext = up.getContext('2d');
upContext.imageSmoothingEnabled = false;
upContext.drawImage(frame, 0, 0, up.width, up.height);
const down = document.createElement('canvas');
down.width = Math.round(box.width * ratio);
down.height = Math.round(box.height * ratio);
const downContext = down.getContext('2d');
downContext.imageSmoothingQuality = 'low';
downContext.drawImage(up, 0, 0, down.width, down.height);
const expected = downContext.getImageData(0, 0, down.width, down.height).data;
const image = new Image();
image.onload = () => {
  const page = pixelsOf(image);
  const left = Math.round(box.left * ratio), top = Math.round(box.top * ratio);
  let differ = 0, most = 0;
  for (let y = 0; y < down.height; ++y) {
    for (let x = 0; x < down.width; ++x) {
      const a = ((top + y) * image.width + left + x) * 4, b = (y * down.width + x) * 4;
      const d = Math.max(Math.abs(page[a] - expected[b]), Math.abs(page[a + 1] - expected[b + 1]),
                         Math.abs(page[a + 2] - expected[b + 2]));
      most = Math.max(most, d);
      if (d > tolerance) ++differ;
    }
  }
  done(differ ? differ + ' device pixels differ, by up to ' + most : '');
};
image.src = 'data:image/png;base64,' + png;
"""


class Page:
    def __init__(self, driver, site):
        self.driver = driver
        self.site = site
        self.testing = None

    def build_id(self):
        """The program's build as the served program.js names it."""
        with open(os.path.join(self.site.root, "program.js"), encoding="utf-8") as text:
            return re.search(r"['\"]([0-9a-f]{16})['\"]", text.read()).group(1)

    def screen(self, width=1400, height=1100, ratio=1, touch=False):
        """The page's size in CSS pixels, its device pixels per CSS pixel, and touch."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def open(self, query="", keep=False):
        """Loads the page; unless keep, with no session kept from an earlier load."""
        if not keep:
            # Away from the page first: leaving it saves its session.
            self.driver.get("about:blank")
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

    def screen_now(self):
        """The screen as the program drew it, as a PNG data address: it outlives the page."""
        return self.driver.execute_script("""
            Rubavec.capture('now');
            const image = Rubavec.captures.now, canvas = document.createElement('canvas');
            canvas.width = image.width;
            canvas.height = image.height;
            canvas.getContext('2d').putImageData(image, 0, 0);
            return canvas.toDataURL();""")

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
            ON_SCREEN, "still", page.driver.get_screenshot_as_base64(), 0)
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


# Where the picture, the keys and their buttons are, in CSS pixels.
LAYOUT = """
const rect = (e) => { const b = e.getBoundingClientRect();
                      return {x: b.left, y: b.top, width: b.width, height: b.height}; };
const canvas = document.getElementById('screen'), keys = document.getElementById('keys');
return {canvas: rect(canvas), pixels: [canvas.width, canvas.height], keys: rect(keys),
        shown: !keys.hidden, rendering: canvas.style.imageRendering,
        buttons: [...keys.querySelectorAll('button')].map((b) => Object.assign(rect(b), {
            label: b.getAttribute('aria-label') || b.textContent})),
        page: [innerWidth, innerHeight]};
"""


def apart(a, b):
    return (a["x"] + a["width"] <= b["x"] or b["x"] + b["width"] <= a["x"] or
            a["y"] + a["height"] <= b["y"] or b["y"] + b["height"] <= a["y"])


def check_layout(page, what, share, touch, ratio):
    layout = page.driver.execute_script(LAYOUT)
    box, (width, height) = layout["canvas"], layout["page"]
    filled = max(box["width"] / width, box["height"] / height)
    check(filled >= share, "%s: the picture fills %.0f%% of the page" % (what, filled * 100))
    check(abs(box["width"] * 3 - box["height"] * 4) <= 8,
          "%s: the picture is %gx%g, not 4:3" % (what, box["width"], box["height"]))
    check(box["x"] >= 0 and box["y"] >= 0 and box["x"] + box["width"] <= width + 0.01 and
          box["y"] + box["height"] <= height + 0.01, "%s: the picture leaves the page" % what)
    # The canvas holds the frame at the whole factor at or above the picture's size.
    across, down = layout["pixels"]
    shown = box["width"] * ratio
    check(across % 640 == 0 and shown - 1 <= across < shown + 640,
          "%s: a canvas %d wide for a picture of %g device pixels" % (what, across, shown))
    check(layout["shown"] == touch, "%s: the keys are %s" % (
        what, "shown" if layout["shown"] else "hidden"))
    if touch:
        check(apart(box, layout["keys"]), "%s: the keys cover the picture" % what)
        for button in layout["buttons"]:
            check(button["width"] >= 44 and button["height"] >= 44,
                  "%s: the key %s is %gx%g" % (what, button["label"], button["width"],
                                               button["height"]))
    return layout


def fills(page, build):
    """The picture fills a desktop's page, a laptop's and a phone's either way up, sharply."""
    page.site.write("still.keys", "wait:300 shot:help.png\n")
    native(build, page.site, "still", "wait:300 shot:help.png\n", ["--seed=3"])
    for width, height, ratio, touch, share in [(1920, 937, 1, False, 0.9),
                                               (1366, 657, 1, False, 0.9),
                                               (390, 844, 3, True, 0.9),
                                               (844, 390, 3, True, 0.8)]:
        what = "%dx%d" % (width, height)
        page.screen(width, height, ratio, touch)
        page.open("?seed=3&keys=still.keys")
        page.wait_for("Rubavec.captures['help.png']", 10)
        layout = check_layout(page, what, share, touch, ratio)
        check(layout["rendering"] == "auto", "%s: the last step is not smoothed" % what)
        page.same_as("help.png", "native/still-help.png", what)
        # Scaled up with square pixels, and only the last step down smoothed.
        result = page.driver.execute_async_script(
            SHARP_FIT, "help.png", page.driver.get_screenshot_as_base64(), 32)
        check(result == "", "%s on screen: %s" % (what, result))
        if (width, height) == (390, 844):
            with open(os.path.join(page.site.root, "..", "phone.png"), "wb") as out:
                out.write(page.driver.get_screenshot_as_png())
            # Turned on its side, the page is laid out again at once, with the same picture.
            page.screen(844, 390, 3, True)
            time.sleep(0.3)
            check_layout(page, "turned", 0.8, True, 3)
            result = page.driver.execute_async_script(
                SHARP_FIT, "help.png", page.driver.get_screenshot_as_base64(), 32)
            check(result == "", "turned on screen: %s" % result)
    # ?scale=N asks for a whole scale, sharp.
    page.screen(1920, 937)
    page.open("?seed=3&scale=1")
    layout = page.driver.execute_script(LAYOUT)
    check(layout["canvas"]["width"] == 640 and layout["rendering"] == "pixelated",
          "scale=1: the picture is %g wide, %s" % (layout["canvas"]["width"], layout["rendering"]))
    page.screen()

    # A canvas that lost its context and got it back shows the whole screen again.
    page.open("?seed=3&keys=still.keys")
    page.wait_for("Rubavec.captures['help.png']", 10)
    page.driver.execute_script("""
        const canvas = document.getElementById('screen');
        canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
        canvas.dispatchEvent(new Event('contextrestored'));""")
    time.sleep(0.3)
    result = page.driver.execute_async_script(
        ON_SCREEN, "help.png", page.driver.get_screenshot_as_base64(), 0)
    check(result == "", "after the context came back: %s" % result)


def touch(page, kind, points):
    page.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def tap(page, x, y):
    touch(page, "touchStart", [{"x": x, "y": y, "id": 1}])
    touch(page, "touchEnd", [])


# The real key for each on-screen key, as DevTools types it.
REAL_KEYS = {
    "Escape": ("Escape", 27, 0), "F1": ("F1", 112, 0), "PageUp": ("PageUp", 33, 0),
    "PageDown": ("PageDown", 34, 0), "Space": (" ", 32, 0), "ArrowUp": ("ArrowUp", 38, 0),
    "ArrowLeft": ("ArrowLeft", 37, 0), "ArrowDown": ("ArrowDown", 40, 0),
    "ArrowRight": ("ArrowRight", 39, 0), "Enter": ("Enter", 13, 0), "Backspace": ("Backspace", 8, 0),
}


def real_key(page, code, alt=False):
    key, vk, _ = REAL_KEYS[code]
    event = {"code": code, "key": key, "windowsVirtualKeyCode": vk, "modifiers": 1 if alt else 0}
    text = {"Space": " ", "Enter": "\r"}.get(code)
    page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyDown",
                                                               **({"text": text} if text else {})))
    page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyUp"))


def last_key(page):
    return page.driver.execute_script("return Module._rubavec_last_key()")


def on_screen_keys(page, build):
    """Each on-screen key is its PC key, as the real key gives it; held, it repeats."""
    page.screen(390, 844, 3, True)
    page.open("?seed=1")
    time.sleep(0.3)
    buttons = page.driver.execute_script(LAYOUT)["buttons"]
    codes = page.driver.execute_script(
        "return [...document.querySelectorAll('#keys button')].map((b) => "
        "[b.dataset.code, b.dataset.modifiers === '4'])")
    labels = [button["label"] for button in buttons]
    for name in ["F1", "Esc", "↵ Enter", "PgUp", "PgDn", "Alt+F1 Zpět", "Mezerník"]:
        check(name in labels, "no on-screen key %s among %s" % (name, labels))
    # Pressed in the help first (where none of them ends anything), Space and Esc last.
    order = sorted(range(len(codes)), key=lambda i: codes[i][0] in ("Space", "Escape"))
    for i in order:
        (code, alt), button = codes[i], buttons[i]
        before = last_key(page)
        tap(page, button["x"] + button["width"] / 2, button["y"] + button["height"] / 2)
        page.wait_for("Module._rubavec_last_key() !== %d" % before, 3)
        pressed = last_key(page)
        real_key(page, code, alt)
        time.sleep(0.15)
        check(pressed == last_key(page) and pressed != before, "the on-screen %s gave %#x, the "
              "key %#x" % (button["label"], pressed, last_key(page)))
    # Backspace is Alt+F1.
    real_key(page, "F1", alt=True)
    time.sleep(0.1)
    alt_f1 = last_key(page)
    real_key(page, "Backspace")
    time.sleep(0.1)
    check(last_key(page) == alt_f1 == 104, "Backspace gave %#x, Alt+F1 %#x" % (
        last_key(page), alt_f1))

    # The same screen after the same keys, on screen and typed.
    script = "wait:300 PgDn PgDn Alt+F1 wait:300 shot:keys.png\n"
    native(build, page.site, "keys", script, ["--seed=1"])
    page.open("?seed=1")
    time.sleep(0.3)
    for label in ["PgDn", "PgDn", "Alt+F1 Zpět"]:
        button = buttons[labels.index(label)]
        tap(page, button["x"] + button["width"] / 2, button["y"] + button["height"] / 2)
        time.sleep(0.3)
    page.capture("keys")
    page.same_as("keys", "native/keys-keys.png", "on-screen PgDn PgDn Alt+F1")

    # Held, a key repeats as a held key does: after half a second, about eleven a second.
    page.driver.execute_script("""
        window.pressed = 0;
        const ccall = Module.ccall;
        Module.ccall = function (name) {
          if (name === 'rubavec_key') ++window.pressed;
          return ccall.apply(this, arguments);
        };""")
    button = buttons[labels.index("PgDn")]
    point = {"x": button["x"] + button["width"] / 2, "y": button["y"] + button["height"] / 2,
             "id": 1}
    touch(page, "touchStart", [point])
    time.sleep(1.4)
    touch(page, "touchEnd", [])
    pressed = page.driver.execute_script("return window.pressed")
    check(6 <= pressed <= 14, "a key held 1.4 s was pressed %d times" % pressed)
    page.screen()


def taps_and_drags(page, build):
    """A tap on the black beside the picture clicks as one on it; a drag of N steps moves N."""
    page.screen(1920, 937, 1, True)
    script = "wait:300 buttons:1 buttons:0 wait:300 shot:tapped.png\n"
    native(build, page.site, "tap", script, ["--seed=1"])
    for what, x in [("on the picture", 960), ("beside the picture", 20)]:
        page.open("?seed=1")
        time.sleep(0.3)
        tap(page, x, 600)
        time.sleep(0.4)
        page.capture("tapped")
        page.same_as("tapped", "native/tap-tapped.png", "a tap " + what)

    for steps in [1, 3]:
        downs = " ".join(["Down"] * steps)
        native(build, page.site, "drag%d" % steps, "wait:300 Esc wait:300 %s wait:300 shot:x.png\n"
               % downs, ["--seed=1"])
        page.open("?seed=1")
        time.sleep(0.3)
        real_key(page, "Escape")
        time.sleep(0.4)
        # A finger moved by steps and a third of one, in events of a few pixels each.
        distance = 24 * steps + 8
        touch(page, "touchStart", [{"x": 900, "y": 300, "id": 1}])
        for y in range(4, distance + 1, 4):
            touch(page, "touchMove", [{"x": 900, "y": 300 + y, "id": 1}])
            time.sleep(0.01)
        touch(page, "touchEnd", [])
        time.sleep(0.6)
        page.capture("dragged")
        page.same_as("dragged", "native/drag%d-x.png" % steps, "a drag of %d steps" % steps)
    page.screen()


def words(page, work):
    """Until the first key a line over the picture says how to begin, in Czech or, for a
    browser in another language, in English."""
    hint = "return [document.getElementById('hint').textContent, " \
           "getComputedStyle(document.getElementById('hint')).visibility]"
    page.open("?seed=1")
    text, shown = page.driver.execute_script(hint)
    check(shown == "visible" and "F1" in text and "Klepněte" in text,
          "the first words in Czech: %r, %s" % (text, shown))
    page.keys(Keys.ESCAPE)
    check(page.driver.execute_script(hint)[1] == "hidden", "the first words stay after a key")
    english = Page(browser(work, "english", language="en-GB"), page.site)
    try:
        english.open("?seed=1")
        text, shown = english.driver.execute_script(hint)
        labels = english.driver.execute_script(LAYOUT)["buttons"]
        check("Tap or press a key" in text and any(b["label"] == "Alt+F1 Back" for b in labels),
              "the first words in English: %r" % text)
    finally:
        english.driver.quit()


def browser_log(page):
    return [entry["message"] for entry in page.driver.get_log("browser")]


def addresses(page, build):
    """Tracking tags are ignored; messages name what the address says; key scripts only from
    beside the page, of a bounded size, and their shot: keeps nothing."""
    page.site.write("still.keys", "wait:300 shot:help.png\n")
    native(build, page.site, "still", "wait:300 shot:help.png\n", ["--seed=3"])
    page.open("?seed=3&keys=still.keys")
    page.wait_for("Rubavec.captures['help.png']", 10)
    browser_log(page)
    page.open("?fbclid=IwAR0x&seed=3&utm_source=share&keys=still.keys")
    page.wait_for("Rubavec.captures['help.png']", 10)
    page.same_as("help.png", "native/still-help.png", "with tracking tags")
    log = browser_log(page)
    check(any("ignored in the address: fbclid, utm_source" in line for line in log),
          "the tracking tags are not named in the console: %s" % log)

    state = page.run_to_end("?adapter=cga")
    message = page.driver.find_element("id", "end-message").text
    check("Na vašem grafickém adapteru nelze program spustit" in message and
          "Hra skončila" not in message, "a refused adapter: the page says %r" % message)

    page.site.write("sub/bad script.keys", "Esc Frobnicate\n")
    page.site.write("large.keys", "Esc\n" + "# " + "x" * (1024 * 1024) + "\n")
    other = "http://127.0.0.1:%d/still.keys" % page.site.server.server_address[1]
    cases = [
        ("?keys=sub/bad%20script.keys", "sub/bad script.keys, line 1: unknown token 'Frobnicate'"),
        ("?keys=large.keys", "the key script 'large.keys' is larger than 1 MB"),
        ("?keys=" + other, "the key script '%s' must be a path beside the page" % other),
        ("?keys=//127.0.0.1/still.keys", "must be a path beside the page"),
        ("?keys=/still.keys", "must be a path beside the page"),
        ("?keys=data:,Esc", "the key script 'data:,Esc' must be a path beside the page"),
        ("?keys=%1b[31mx", "cannot fetch the key script '\\x1b[31mx' (HTTP 404)"),
    ]
    for query, message in cases:
        state = page.run_to_end(query)
        check(state["ended"] and message in state["text"],
              "%s: expected '%s', the page says %r" % (query, message, state["text"]))

    # Without a test asking, a script's shot: keeps no copy of the screen.
    page.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                {"identifier": page.testing})
    page.open("?seed=3&keys=still.keys")
    time.sleep(1)
    kept = page.driver.execute_script("return Object.keys(Rubavec.captures).length")
    check(kept == 0, "without a test, the page kept %d screens" % kept)
    page.testing = page.driver.execute_cdp_cmd(
        "Page.addScriptToEvaluateOnNewDocument", {"source": TESTING})["identifier"]


def session(page):
    """The game outlives a reload; Začít znovu and the program's end start afresh; a kept
    session that is broken, of another build, or storage that fails never stop the page."""
    key = "rubavec-session --seed=2"
    stored = "return localStorage.getItem(%r)" % key
    page.open("?seed=2")
    time.sleep(0.3)
    first = page.screen_now()
    # Into a game of one player against the computer, some throws in, at a screen that waits
    # for the player (not the die's rolling).
    page.keys(Keys.ESCAPE, Keys.ENTER)
    time.sleep(1.5)
    before = None
    for _ in range(10):
        page.keys(Keys.ENTER)
        time.sleep(1.5)
        shown = page.screen_now()
        time.sleep(0.5)
        if page.screen_now() == shown:
            before = shown
            break
    check(before is not None, "the game never waited for the player")
    page.driver.refresh()
    check(page.wait_for("Rubavec.state().running", 10), "the reloaded page does not run")
    deadline = time.time() + 5
    while page.screen_now() != before and time.time() < deadline:
        time.sleep(0.1)
    check(page.screen_now() == before, "after a reload the screen differs from the one before it")
    # It goes on live from there.
    page.keys(Keys.ENTER)
    time.sleep(1)
    page.driver.find_element("id", "afresh").click()
    page.wait_for("Rubavec.state().firstFrame", 10)
    time.sleep(0.3)
    check(page.screen_now() == first, "Začít znovu does not start afresh")

    # Ending the program drops the session.
    page.keys(Keys.ESCAPE)
    page.wait_for("localStorage.getItem(%r)" % key, 5)
    page.keys("u", "a")
    page.wait_for("Rubavec.state().ended", 5)
    check(page.driver.execute_script(stored) is None, "the session is kept after the end")

    # A kept session that does not parse, or that is of another build, is dropped.
    browser_log(page)
    for kept, line in [('{"build": "%s", "keys": "Esc Frobnicate"}', "does not replay"),
                       ('{"build": "older", "keys": "Esc"}', "another build"),
                       ("not json", "cannot be read")]:
        # Planted as the next page starts, once: a page that is left saves its own session.
        plant = ("if (!sessionStorage.getItem(%r)) { sessionStorage.setItem(%r, '1'); "
                 "localStorage.setItem(%r, %r); }" % (line, line, key,
                                                        kept.replace("%s", page.build_id())))
        planted = page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                              {"source": plant})["identifier"]
        page.open("?seed=2")
        page.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                    {"identifier": planted})
        page.wait_for("Rubavec.state().firstFrame && Rubavec.state().running", 10)
        time.sleep(0.5)
        check(page.screen_now() == first, "a kept session (%s) does not start afresh" % line)
        log = browser_log(page)
        check(any(line in entry for entry in log), "no line says the session %s: %s" % (line, log))

    # Storage refused or full: the game starts and plays.
    for what, source in [
            ("refused", "Object.defineProperty(window, 'localStorage', {get() { "
                        "throw new DOMException('denied', 'SecurityError'); }});"),
            ("full", "Storage.prototype.setItem = function () { "
                     "throw new DOMException('full', 'QuotaExceededError'); };")]:
        added = page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": source})["identifier"]
        page.open("?seed=2")
        time.sleep(0.3)
        page.keys(Keys.ESCAPE, Keys.ENTER)
        time.sleep(1)
        check(page.state()["running"] and page.screen_now() != first,
              "with storage %s the game does not play" % what)
        page.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                    {"identifier": added})


def offline(page, build, work):
    """After one visit the page starts and plays with no network; a new build is taken; a
    service worker or manifest the browser refuses leaves the game as it is."""
    site = Site(os.path.join(page.site.root), work, "offline")
    page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": False})
    there = Page(page.driver, site)
    native(build, site, "menu", "wait:300 Esc wait:300 shot:menu.png\n", ["--seed=1"])
    try:
        there.open("?seed=1")
        check(there.wait_for("navigator.serviceWorker.controller", 10),
              "no service worker controls the page")
        # What Chromium asks of a page before it offers to install it (the home screen's app).
        errors = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        check(errors["installabilityErrors"] == [],
              "Chromium would not install the page: %s" % errors["installabilityErrors"])
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        there.open("?seed=1")
        check(there.wait_for("Rubavec.state().running", 10), "offline, the page does not start")
        time.sleep(0.3)
        real_key(there, "Escape")
        time.sleep(0.5)
        there.capture("menu")
        there.same_as("menu", "native/menu-menu.png", "offline, Esc")
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

        # A new build: its worker takes over, and the old cache is gone.
        with open(os.path.join(site.root, "sw.js"), encoding="utf-8") as text:
            worker = text.read()
        newer = re.sub(r"const Cache = 'rubavec-[0-9a-f]+'",
                       "const Cache = 'rubavec-0000000000000001'", worker)
        site.write("sw.js", newer)
        there.open("?seed=1")
        check(there.wait_for("caches.keys().then((k) => window.kept = k) && "
                             "window.kept && window.kept.join() === 'rubavec-0000000000000001'",
                             10), "the new build's cache did not replace the old one")

        # A worker and a manifest the browser refuses.
        os.remove(os.path.join(site.root, "sw.js"))
        site.write("manifest.webmanifest", "{ not a manifest")
        page.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
            "origin": site.url.rstrip("/"), "storageTypes": "service_workers,cache_storage"})
        browser_log(there)
        there.open("?seed=1")
        time.sleep(1)
        real_key(there, "Escape")
        time.sleep(0.5)
        there.capture("menu")
        there.same_as("menu", "native/menu-menu.png", "without a service worker or a manifest")
        log = browser_log(there)
        check(any("not kept for offline play" in line for line in log),
              "the refused service worker is not named: %s" % log)
    finally:
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        site.server.shutdown()


def clean_console(page):
    """A visit that ends the program leaves no error in the console."""
    browser_log(page)
    page.open("?seed=1")
    time.sleep(0.3)
    page.keys(Keys.ESCAPE, "u", "a")
    page.wait_for("Rubavec.state().ended", 5)
    time.sleep(0.3)
    log = page.driver.get_log("browser")
    bad = [entry["message"] for entry in log
           if entry["level"] == "SEVERE" or "Uncaught" in entry["message"]]
    check(not bad, "the console after the program's end: %s" % bad)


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
    touching = []
    try:
        page = Page(driver, site)
        page.testing = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                              {"source": TESTING})["identifier"]
        page.screen()
        # The two-finger tap of typed leaves DevTools' emulated touch screen giving no touches
        # to later pages, so the parts that touch have a browser of their own.

        def toucher():
            if not touching:
                touching.append(Page(browser(work, "touching"), site))
                touching[0].testing = touching[0].driver.execute_cdp_cmd(
                    "Page.addScriptToEvaluateOnNewDocument", {"source": TESTING})["identifier"]
            return touching[0]
        parts = {
            "replays": lambda: replays(page, build), "typed": lambda: typed(page, build),
            "quits": lambda: quits(page), "idles": lambda: idles(page),
            "bad": lambda: bad_input(page), "fills": lambda: fills(toucher(), build),
            "keys": lambda: on_screen_keys(toucher(), build),
            "taps": lambda: taps_and_drags(toucher(), build),
            "addresses": lambda: addresses(page, build), "session": lambda: session(page),
            "console": lambda: clean_console(page), "offline": lambda: offline(page, build, work),
            "words": lambda: words(page, work),
        }
        for name in sys.argv[3:] or parts:
            parts[name]()
    finally:
        driver.quit()
        for other in touching:
            other.driver.quit()
        site.server.shutdown()
    for shot in ["screenshot.png", "phone.png"]:
        if os.path.exists(os.path.join(work, shot)):
            shutil.copy(os.path.join(work, shot), os.path.join(web, shot))
    if FAILURES:
        print("files kept in " + work)
        return 1
    shutil.rmtree(work)
    print("web end-to-end: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
