#!/usr/bin/python3
"""End-to-end test of the game server with browsers in its rooms.

Starts `rubavec --serve` on the loopback and drives headless Chromium browsers through
chromedriver into one room: input from either reaches the one game, both pictures equal each
other and the native headless screen of the same input, a reload and a late joiner find the
game as it is, so does a page whose connection was cut, an empty room ends after its time, and
each refusal is a clear line on the page.
Usage: room_e2e.py NATIVE_BUILD_DIR. Exit 0 passed, 1 failed, 77 skipped.
"""

import base64
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e  # noqa: E402  (its browser, checks and failures)
from web_e2e import check, fail, FAILURES  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

SOURCE = web_e2e.SOURCE

# Opens connections to the room from the page, each saying hello, until the room is full.
FILL_ROOM = """
const [path, count, done] = arguments;
window.held = [];
let welcomed = 0;
for (let i = 0; i < count; ++i) {
  const socket = new WebSocket('ws://' + location.host + path);
  socket.binaryType = 'arraybuffer';
  socket.onopen = () => socket.send(new Uint8Array([1, 1, 0]));
  socket.onmessage = (event) => {
    if (new Uint8Array(event.data)[0] === 0x20 && ++welcomed === count) done(welcomed);
  };
  window.held.push(socket);
}
setTimeout(() => done(welcomed), 10000);
"""


class Server:
    """rubavec --serve on a free loopback port, in the data folder."""

    def __init__(self, build, *options):
        self.process = subprocess.Popen(
            [os.path.join(build, "rubavec"), "--serve=127.0.0.1:0"] + list(options),
            cwd=os.path.join(SOURCE, "data"), stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.url = line.split()[-1] if line.startswith("serving ") else None

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Browser:
    def __init__(self, work, name):
        self.driver = web_e2e.browser(work, name)
        self.name = name
        # The page keeps its screens for the test, and its sockets for the test to cut one.
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": web_e2e.TESTING})
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.testSockets = [];
            const Socket = window.WebSocket;
            window.WebSocket = function (...args) {
              const socket = new Socket(...args);
              window.testSockets.push(socket);
              return socket;
            };
            window.WebSocket.prototype = Socket.prototype;
            Object.assign(window.WebSocket, { OPEN: 1, CLOSED: 3 });"""})

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, condition, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.run("return !!(%s)" % condition):
                return True
            time.sleep(0.05)
        return False

    def enter(self, url):
        """Opens the room's page and waits until it is in the room with a picture."""
        self.driver.get(url)
        return check(self.wait_for("window.RubavecRoom && RubavecRoom.state().joined && "
                                   "Rubavec.state().firstFrame"),
                     "%s did not get into the room" % self.name)

    def shot(self, name):
        self.run("Rubavec.capture(arguments[0])", name)

    def same_as(self, name, png, what):
        with open(png, "rb") as data:
            encoded = base64.b64encode(data.read()).decode()
        # The picture goes to the page as a data address, for the page's own comparison.
        result = self.driver.execute_async_script(web_e2e.COMPARE, name,
                                                  "data:image/png;base64," + encoded)
        return check(result == "", "%s (%s): %s" % (what, self.name, result))

    def line(self):
        return self.run("return Rubavec.state().text")

    def quit(self):
        self.driver.quit()


def native(build, work, script):
    """The native headless program on the key script; its shots go to work/native-NAME."""
    folder = os.path.join(work, "native-")
    keys = os.path.join(work, "native.keys")
    with open(keys, "w", encoding="utf-8") as out:
        out.write(script.replace("shot:", "shot:" + folder))
    subprocess.run([os.path.join(build, "rubavec"), "--headless", "--keys=" + keys, "--seed=3",
                    "--shot-folder=" + work],
                   cwd=os.path.join(SOURCE, "data"), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=False)
    return folder


def shared_game(build, work):
    """Two browsers in one room, a reload, a late joiner, and the room's end."""
    pngs = native(build, work, "wait:300 shot:start.png buttons:2 buttons:0 wait:300 "
                               "shot:menu.png F1 wait:300 shot:help.png\n")
    server = Server(build, "--seed=3", "--room-time=2")
    first, second = Browser(work, "first"), Browser(work, "second")
    try:
        # "Nová hra" on the front page makes a room; its address is shown to copy.
        first.driver.get(server.url)
        first.driver.find_element("css selector", "button[type=submit]").click()
        check(first.wait_for("location.pathname.startsWith('/r/')"), "no room was made")
        room = first.driver.current_url
        check(len(room.rsplit("/", 1)[-1]) == 22, "the room's address %s" % room)
        first.enter(room)
        check(first.run("return document.getElementById('address').value") == room,
              "the address shown is not the room's")
        second.enter(room)
        check(first.wait_for("RubavecRoom.state().presence === 2"), "the first does not see two")
        check("přišel" in first.run("return document.getElementById('presence').textContent"),
              "the first was not told someone joined")

        # At each waiting point both pictures are the native screen of the same input, the
        # input coming from either browser.
        steps = [("start", None, None),
                 ("menu", second, lambda b: ActionChains(b.driver).context_click(
                     b.driver.find_element("id", "screen")).perform()),
                 ("help", first, lambda b: ActionChains(b.driver).send_keys(Keys.F1).perform())]
        for name, who, act in steps:
            if act:
                act(who)
            time.sleep(0.8)
            for browser in (first, second):
                browser.shot(name)
                browser.same_as(name, pngs + name + ".png", "the %s screen" % name)

        # A lost connection is tried again by the page itself, which finds the same screen.
        second.run("window.testSockets[window.testSockets.length - 1].close()")
        check(second.wait_for("RubavecRoom.state().connections === 2 && "
                              "RubavecRoom.state().joined"),
              "the page did not connect again by itself")
        time.sleep(0.3)
        second.shot("again")
        second.same_as("again", pngs + "help.png", "after connecting again")

        # A reload finds the same game; a late joiner sees the current screen at once.
        second.driver.refresh()
        second.enter(room)
        time.sleep(0.3)
        second.shot("reloaded")
        second.same_as("reloaded", pngs + "help.png", "after a reload")
        late = Browser(work, "late")
        try:
            started = time.time()
            late.enter(room)
            first_screen = late.run("return Rubavec.state().firstFrame - Rubavec.state().started")
            print("late joiner's first screen %.0f ms after the page started (%.0f ms in all)" %
                  (first_screen, (time.time() - started) * 1000))
            late.shot("late")
            late.same_as("late", pngs + "help.png", "the late joiner's first screen")
        finally:
            late.quit()
        check(first.wait_for("RubavecRoom.state().presence === 2", 5),
              "the late joiner's leaving was not shown")

        # Nobody left: the room ends after its time, and its address then says so.
        first.driver.get(server.url)
        second.driver.get(server.url)
        time.sleep(3.5)
        first.driver.get(room)
        check(first.wait_for("Rubavec.state().ended"), "the ended room's page did not end")
        check("Tato hra neexistuje nebo už skončila." in first.line(),
              "the ended room's line: %r" % first.line())
    finally:
        first.quit()
        second.quit()
        server.stop()


def refusals(build, work):
    """A room that does not exist, a full room, the room limit, another protocol version."""
    server = Server(build, "--max-rooms=1")
    browser = Browser(work, "refused")
    try:
        browser.driver.get(server.url + "r/AAAAAAAAAAAAAAAAAAAAAA")
        browser.wait_for("Rubavec.state().ended")
        check("Tato hra neexistuje nebo už skončila." in browser.line(),
              "unknown room: %r" % browser.line())

        browser.driver.get(server.url)
        browser.driver.find_element("css selector", "button[type=submit]").click()
        browser.wait_for("location.pathname.startsWith('/r/')")
        path = browser.run("return location.pathname")
        browser.driver.get(server.url)
        browser.driver.find_element("css selector", "button[type=submit]").click()
        check(browser.wait_for("document.body.textContent.includes("
                               "'Server už hostí tolik her, kolik smí.')"),
              "the room limit was not said on the page")

        browser.driver.get(server.url)
        held = browser.driver.execute_async_script(FILL_ROOM, path, 8)
        check(held == 8, "only %s of 8 got into the room" % held)
        browser.driver.switch_to.new_window("tab")
        browser.driver.get(server.url.rstrip("/") + path)
        browser.wait_for("Rubavec.state().ended")
        check("Ve hře je už tolik lidí, kolik jich může být." in browser.line(),
              "full room: %r" % browser.line())
        browser.driver.close()
        browser.driver.switch_to.window(browser.driver.window_handles[0])
        browser.run("for (const socket of window.held) socket.close()")

        # A page of another protocol version (its Hello changed on the way out).
        browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            const send = WebSocket.prototype.send;
            WebSocket.prototype.send = function (data) {
              if (data instanceof Uint8Array && data[0] === 1) data = new Uint8Array([1, 99, 0]);
              return send.call(this, data);
            };"""})
        browser.driver.get(server.url.rstrip("/") + path)
        browser.wait_for("Rubavec.state().ended")
        check("jinou verzí protokolu" in browser.line(), "another version: %r" % browser.line())
    finally:
        browser.quit()
        server.stop()


def main():
    build = os.path.abspath(sys.argv[1])
    for tool in ["/usr/bin/chromium", "/usr/bin/chromedriver"]:
        if not os.path.exists(tool):
            print("skipped: %s is not installed" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="rubavec-room-")
    for part in [shared_game, refusals]:
        try:
            part(build, work)
        except Exception as error:  # a browser or the server failed: the test fails, named
            fail("%s: %s" % (part.__name__, error))
    if FAILURES:
        print("files kept in " + work)
        return 1
    subprocess.run(["rm", "-rf", work], check=False)
    print("room end-to-end: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
