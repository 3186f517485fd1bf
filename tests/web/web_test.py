#!/usr/bin/python3
"""The browser build played by touch in a phone-sized headless Chromium.

Serves build/web/site on 127.0.0.1, opens it in Debian's Chromium (through chromium-driver and
python3-selenium) as a 390x844 phone at device pixel ratio 3 with touch, and plays the loop:
the page loads and draws, a tap on the first card buys the first car, taps blast cars, the
level bar is filled and UP is pressed, a reload finds the progress in the browser's storage,
a load with the server gone starts from the service worker, and the console shows no error.
Pictures of the phone view go to $BELTDROP_PICTURES (default: beltdrop-pictures in the temp
folder), beside the other picture tests' pictures.

    /usr/bin/python3 tests/web/web_test.py [--site DIR] [--measure FILE]
Exit code 0 when every check passed, 1 otherwise, 77 when Chromium is missing (skipped).
"""
import argparse
import functools
import http.server
import json
import os
import pathlib
import shutil
import socket
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The level bar's fill in the save (the level progression's own key).
PROGRESS_KEY = "ProgressionPercent"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Server:
    """The page on 127.0.0.1 at a free port; stop() takes the network away."""

    def __init__(self, site):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        handler = functools.partial(QuietHandler, directory=str(site))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/{query}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        print(("  ok   " if ok else "  FAIL ") + what, flush=True)
        if not ok:
            self.items.append(what)
        return ok


def open_browser(profile_dir):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for arg in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile_dir}",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions"]:
        options.add_argument(arg)
    # Chromium's sandbox cannot start as root; as any other user it stays on.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # A container's small /dev/shm would crash the renderer of a page this size.
    options.add_argument("--disable-dev-shm-usage")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    # A page or a script that hangs fails the test with a timeout instead of holding it.
    driver.set_page_load_timeout(120)
    driver.set_script_timeout(60)
    phone(driver)
    return driver


# Counts the page's vibrations (the game's haptics) and passes them on.
COUNT_VIBRATIONS = """
if (typeof navigator.vibrate === 'function') {
  const vibrate = navigator.vibrate.bind(navigator);
  window.beltdropVibrations = 0;
  navigator.vibrate = function (pattern) { window.beltdropVibrations++; return vibrate(pattern); };
}
"""


def phone(driver):
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_VIBRATIONS})
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def state(driver):
    text = driver.execute_script(
        "return (window.Module && Module._BeltdropState && Module.calledRun) ? "
        "Module.UTF8ToString(Module._BeltdropState()) : null")
    return json.loads(text) if text else None


def wait_for(driver, what, seconds, poll=0.2):
    end = time.time() + seconds
    while time.time() < end:
        value = what()
        if value:
            return value
        time.sleep(poll)
    return None


def to_css(driver, point, game_state):
    """A game point (drawable pixels, origin bottom-left) to page coordinates of the canvas."""
    rect = driver.execute_script(
        "const r = document.getElementById('canvas').getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height];")
    width, height = game_state["screen"]
    return (rect[0] + point[0] / width * rect[2], rect[1] + (height - point[1]) / height * rect[3])


def frames(driver):
    s = state(driver)
    return s.get("frames", 0) if s else 0


def touch(driver, x, y, hold=0.08):
    """A finger down at (x, y) and up again once the game has drawn two frames with it down
    (at most 5 s): a slow machine's long frames must not see the press and the release as one."""
    points = [{"x": x, "y": y, "id": 1}]
    before = frames(driver)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": points})
    time.sleep(hold)
    wait_for(driver, lambda: frames(driver) >= before + 2, 5, poll=0.05)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def tap_game(driver, point, game_state):
    x, y = to_css(driver, point, game_state)
    touch(driver, x, y)


def press_until(driver, target, done, seconds):
    """Taps the named target (again every few seconds while it shows: a slow frame may miss
    one) until done(state) holds; that state, or None when the time ran out."""
    end = time.time() + seconds
    last_tap = 0.0
    while time.time() < end:
        s = state(driver)
        if s and done(s):
            return s
        if s and target in s and time.time() - last_tap > 3.0:
            tap_game(driver, s[target], s)
            last_tap = time.time()
        time.sleep(0.25)
    return None


def console_errors(driver, seen):
    errors = []
    for entry in driver.get_log("browser"):
        seen.append(f'{entry["level"]} {entry["message"]}')
        if entry["level"] == "SEVERE":
            errors.append(entry["message"])
    return errors


def coins(game_state):
    try:
        return float(game_state["coins"])
    except (KeyError, TypeError, ValueError):
        return -1.0


def picture(driver, folder, name):
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / name
    driver.save_screenshot(str(path))
    return path


def picture_is_drawn(path):
    """Not one flat colour: the game drew something (the belts, the shop, the counter)."""
    from PIL import Image, ImageStat

    image = Image.open(path).convert("RGB")
    stat = ImageStat.Stat(image)
    # The top band holds the coin counter: text on the panel shows as contrast there too.
    top = image.crop((0, 0, image.width, image.height // 8))
    top_stat = ImageStat.Stat(top)
    return max(stat.stddev) > 12 and max(top_stat.stddev) > 8, stat.stddev, top_stat.stddev


def undimmed_diagonal(path, span=300, lift=30):
    """The share of the first `span` pixels on the diagonal up from the bottom-left corner that
    stand out brighter than both their neighbours 5 pixels to the side. Over a popup's full-screen
    dim that share is near 0; a dim with a hole along that line (a shader that divides by a
    zero derivative there) lets the undimmed page through on nearly every other pixel."""
    from PIL import Image

    image = Image.open(path).convert("L")
    pixels = image.load()
    bright = 0
    for x in range(6, span + 6):
        y = image.height - 1 - x
        on = max(pixels[x + dx, y] for dx in (-1, 0, 1))
        if on > max(pixels[x - 5, y], pixels[x + 5, y]) + lift:
            bright += 1
    return bright / span


def load(driver, url, failures, label, limit=60):
    start = time.time()
    driver.get(url)
    first = wait_for(driver, lambda: driver.execute_script(
        "return window.beltdropTimes && window.beltdropTimes.firstFrame"), limit)
    # The page says why it did not start (no WebGL 2, the game stopped, ...).
    said = "" if first is not None else driver.execute_script(
        "const m = document.getElementById('message'); return m ? m.textContent : ''")
    failures.check(first is not None, f"{label}: the game drew its first frame" +
                   (f" (the page says: {said!r})" if said else ""))
    running = wait_for(driver, lambda: (s := state(driver)) and s.get("frames", 0) > 30 and s, 90)
    failures.check(running is not None, f"{label}: the game runs frames")
    return first, time.time() - start, running


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default=str(ROOT / "build/web/site"))
    parser.add_argument("--measure", help="write the load figures as JSON to this file")
    parser.add_argument("--keep", action="store_true", help="keep the browser profile")
    options = parser.parse_args()

    site = pathlib.Path(options.site)
    if not (site / "beltdrop.wasm").exists():
        print(f"web test: no browser build in {site} (bash scripts/build-web.sh makes it)")
        return 1
    if not (shutil.which("chromium") and shutil.which("chromedriver")):
        print("web test: skipped, chromium and chromium-driver are not installed")
        return 77
    pictures = pathlib.Path(os.environ.get("BELTDROP_PICTURES") or pathlib.Path(tempfile.gettempdir()) / "beltdrop-pictures")

    started_at = time.time()
    failures = Failures()
    seen_console = []
    errors = []
    figures = {}
    profile = tempfile.mkdtemp(prefix="beltdrop-web-")
    server = Server(site)
    try:
        driver = open_browser(profile)
    except Exception as error:
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
        print(f"web test: FAILED: headless Chromium did not start through chromedriver: {error!r}")
        return 1
    try:
        print("web test: first visit (fresh browser profile)", flush=True)
        first, wall, game = load(driver, server.url("?ads=none"), failures, "first visit")
        figures["firstFrameMs"] = first
        if game is None:
            raise RuntimeError("the game did not start")
        failures.check(game["coins"] == "100", f"a new game has 100 coins (has {game['coins']})")
        shot = picture(driver, pictures, "web-phone-start.png")
        drawn, overall, top = picture_is_drawn(shot)
        failures.check(drawn, f"the phone view is drawn, the counter band too (spread {overall}, top {top})")

        # Buy the first car with a tap on the first card's buy button.
        failures.check("firstCarBuy" in game, "the first card's buy button can be pressed")
        if "firstCarBuy" in game:
            tap_game(driver, game["firstCarBuy"], game)
        bought = wait_for(driver, lambda: (s := state(driver)) and coins(s) < 100 and s, 30)
        failures.check(bought is not None, "a tap on the first card paid for the first car")
        car = wait_for(driver, lambda: (s := state(driver)) and s["carsOnBelts"][0] >= 1 and s, 30)
        failures.check(car is not None, "the car appears on the belt")
        picture(driver, pictures, "web-phone-first-car.png")

        # Blast cars off the belt by tapping them, buying again whenever the coins allow.
        blasts_before = state(driver)["blasts"]
        end = time.time() + 120
        while time.time() < end:
            s = state(driver)
            if s["blasts"] >= blasts_before + 2:
                break
            if "firstCarBuy" in s and len(s["cars"]) < 2:
                tap_game(driver, s["firstCarBuy"], s)
            elif s["cars"]:
                tap_game(driver, s["cars"][0], s)
            time.sleep(0.4)
        s = state(driver)
        failures.check(s["blasts"] > blasts_before, f"taps blasted cars ({s['blasts'] - blasts_before})")
        vibrations = driver.execute_script("return window.beltdropVibrations")
        if vibrations is None:
            print("  note this browser has no Vibration API: the haptics are not seen")
        else:
            failures.check(vibrations > 0, f"purchases and blasts vibrate the phone ({vibrations} vibrations)")
        picture(driver, pictures, "web-phone-playing.png")

        # The level-up: the bar is nearly full through the developer grant (as the desktop's
        # --grant) so that one purchase by touch fills it; UP and its reward are pressed by touch.
        # This visit plays with the demo kit (no ads=none): its video shows over the page.
        time.sleep(2.5)  # the save goes out after commits, at most every 1.5 s
        print("web test: level-up and the demo kit (the bar granted nearly full, coins to buy with)", flush=True)
        _, _, granted = load(driver, server.url(f"?grant={PROGRESS_KEY}=float:0.99&grant=Coins=1000000"),
                             failures, "granted visit")
        if granted is None:
            raise RuntimeError("the granted visit did not start")
        level_before = granted["level"]
        failures.check(granted["barFill"] >= 0.98, f"the grant filled the bar to 0.99 (bar {granted['barFill']:.2f})")
        welcome = wait_for(driver, lambda: (t := state(driver)) and "video" in t and "welcomeClaim" in t and t, 60)
        failures.check(welcome is not None, "the welcome-back popup offers its reward and a video")
        if welcome:
            advert = press_until(driver, "video", lambda t: t["advert"], 30)
            failures.check(advert is not None, "a touch on the video button shows the demo kit's video over the page")
            shot = picture(driver, pictures, "web-phone-demo-video.png")
            share = undimmed_diagonal(shot)
            failures.check(share < 0.1, "the video's dim covers the page evenly, no undimmed line from the "
                           f"bottom-left corner ({share:.0%} of that diagonal stands out)")
            # The countdown runs a few real seconds, then its claim button takes the reward.
            after = press_until(driver, "advertClaim", lambda t: not t["advert"] and "welcomeClaim" not in t, 60)
            failures.check(after is not None and coins(after) > coins(welcome),
                           "the video's claim closed it and paid the tripled welcome gift" +
                           (f" ({welcome['coins']} -> {after['coins']})" if after else ""))
        full = press_until(driver, "firstCarBuy", lambda s: "levelUp" in s, 60)
        failures.check(full is not None, "a purchase by touch filled the bar and UP can be pressed")
        popup = press_until(driver, "levelUp", lambda s: "claim" in s, 60) if full else None
        failures.check(popup is not None, "a touch on UP opened the level-up reward")
        coins_before = coins(popup) if popup else -1.0
        claimed = press_until(driver, "claim", lambda s: s["level"] > level_before and "claim" not in s,
                              60) if popup else None
        failures.check(claimed is not None and coins(claimed) > coins_before,
                       "a touch on the reward raised the level and paid the reward" +
                       (f" (level {claimed['level']}, coins {popup['coins']} -> {claimed['coins']})" if claimed else ""))
        picture(driver, pictures, "web-phone-level-up.png")
        before_reload = wait_for(driver, lambda: (s := state(driver)) and "claim" not in s and s, 5) or state(driver)
        time.sleep(2.5)  # the save goes out after commits, at most every 1.5 s

        print("web test: reload", flush=True)
        _, _, again = load(driver, server.url("?ads=none"), failures, "reload")
        if again:
            failures.check(again["level"] == before_reload["level"],
                           f"the reload keeps the level ({again['level']} vs {before_reload['level']})")
            failures.check(again["coins"] != "100" or before_reload["coins"] == "100",
                           f"the reload keeps the coins ({again['coins']}, before {before_reload['coins']})")
            owned = wait_for(driver, lambda: (t := state(driver)) and t["carsOnBelts"][0] >= 1 and t, 30)
            failures.check(owned is not None, "the reload keeps the cars")
            # Without the publisher kit the welcome gift's video shows nothing over the page.
            welcome = wait_for(driver, lambda: (t := state(driver)) and "welcomeClaim" in t and t, 60)
            if welcome and "video" in welcome:
                tap_game(driver, welcome["video"], welcome)
                advert = wait_for(driver, lambda: state(driver)["advert"], 5)
                failures.check(not advert, "with ads=none a touch on a video button shows no advert")
            closed = press_until(driver, "welcomeClaim", lambda t: "welcomeClaim" not in t and not t["advert"], 30)
            failures.check(closed is not None, "the welcome-back popup closes by touch")
        errors += console_errors(driver, seen_console)

        print("web test: offline start (the server is gone)", flush=True)
        ready = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "navigator.serviceWorker.ready.then(() => done(!!navigator.serviceWorker.controller), () => done(false));")
        failures.check(ready, "the service worker controls the page")
        server.stop()
        _, _, offline = load(driver, server.url("?ads=none"), failures, "offline start")
        if offline:
            failures.check(offline["level"] == before_reload["level"], "the offline start has the progress")
        picture(driver, pictures, "web-phone-offline.png")
        errors += console_errors(driver, seen_console)

        # A second page of the same game while the first is open says so and stays out of the save.
        driver.switch_to.new_window("tab")
        phone(driver)
        driver.get(server.url("?ads=none"))
        message = wait_for(driver, lambda: "another tab" in driver.execute_script(
            "return document.getElementById('message').textContent"), 10)
        failures.check(message is not None, "a second tab says the game is open elsewhere")
        started = driver.execute_script("return !!window.Module")
        failures.check(not started, "the second tab does not start a second game")
        errors += console_errors(driver, seen_console)
        failures.check(not errors, "the console shows no error" + ("" if not errors else ": " + errors[0][:300]))
    except Exception as error:  # a broken page must fail the test with its reason, not hang it
        failures.check(False, f"the run stopped: {error!r}")
    finally:
        try:
            driver.quit()
        except Exception:
            pass
        if not options.keep:
            shutil.rmtree(profile, ignore_errors=True)
    if options.measure:
        pathlib.Path(options.measure).write_text(json.dumps(figures, indent=2) + "\n")
    if failures.items:
        print(f"web test: FAILED after {time.time() - started_at:.0f} s\n  " + "\n  ".join(failures.items))
        print("console:\n  " + "\n  ".join(line[:300] for line in seen_console[-40:]))
        return 1
    print(f"web test: passed in {time.time() - started_at:.0f} s; pictures in {pictures}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
