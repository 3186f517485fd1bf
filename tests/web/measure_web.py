#!/usr/bin/python3
"""Figures of the browser build in headless Chromium (software WebGL) as a 390x844 phone at
device pixel ratio 3: navigation to the first drawn frame, the transferred size of the page,
the frame rate while a player taps cars, and the page's memory after a long session.

    /usr/bin/python3 tests/web/measure_web.py [--minutes 10] [--out FILE]
    /usr/bin/python3 tests/web/measure_web.py --cars 300,1000 [--seconds 30] [--scale 1] [--repeat 5]
        (frame rate with N cars on the belts, laid out and refilled as bench/window-fps.sh does;
        $BELTDROP_BENCH_SHOTS=DIR saves the picture at the end of each run)
"""
import argparse
import gzip
import json
import os
import pathlib
import shutil
import statistics
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import web_test  # noqa: E402  (the same server, browser and touch helpers)


def sizes(site):
    out = {}
    for name in ["beltdrop.wasm", "beltdrop.data", "beltdrop.js", "index.html", "page.js"]:
        raw = (site / name).read_bytes()
        out[name] = {"bytes": len(raw), "gzip": len(gzip.compress(raw, 9))}
    out["total"] = {k: sum(v[k] for v in out.values()) for k in ["bytes", "gzip"]}
    return out


def memory(driver):
    metrics = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
    wasm = driver.execute_script("return Module.HEAP8 ? Module.HEAP8.length : 0")
    return {"jsHeapUsedMB": round(metrics.get("JSHeapUsedSize", 0) / 2**20, 1),
            "jsHeapTotalMB": round(metrics.get("JSHeapTotalSize", 0) / 2**20, 1),
            "wasmMemoryMB": round(wasm / 2**20, 1)}


# back: room behind the last row (the spawn points stand 3 units from the bumper); front: the
# first row's distance from the drop.
BELTS, LANES, PITCH, BACK, FRONT = 5, 3, 3.6, 4.0, 3.0


def car_grants(cars, step):
    """The developer grants that restore `cars` cars onto the five belts in rows of three, as
    bench/window-fps.sh gives the desktop window, and the belt length that holds them: the rows
    stand over the whole belt, from the drop up to the bumper at the far end, as a belt carries
    them in steady play (the shipped length when that is enough). The page runs with
    `refill-belts`, so a car that falls is made again at the far end and the belts keep their
    cars, spread from the drop up, for the whole run."""
    per = cars // BELTS
    rows = (per + LANES - 1) // LANES
    length = max(BACK + max(rows - 1, 0) * PITCH + FRONT, 36)
    grants = []
    for b in range(BELTS):
        grants.append(f"LastCarsAmount_CarsParent{b}={per}")
        for i in range(per):
            lane, row = i % LANES, i // LANES
            x = step * b + (lane / 2 - 0.5) * 4.5
            z = length / 2 - FRONT - row * PITCH
            key = f"CarState{i}childOfCarsParent{b}"
            grants += [f"{key}type=int:{i % 4}", f"{key}position=text:{x:.3f}_0.52_{z:.3f}",
                       f"{key}rotation=text:0_180_0"]
    return grants, length


def cars_frame_rate(driver, server, failures, cars, seconds):
    """Frames per second of the page with `cars` cars on the belts, kept there by the refill."""
    grants, length = car_grants(cars, float(os.environ.get("BELTDROP_BELT_STEP", "-14")))
    tuning = json.loads((web_test.ROOT / "assets/tuning.json").read_text())
    tuning["world"]["beltLength"] = length
    name = f"/save/bench-{cars}.json"
    # The tuning goes into the save folder of a running page, then out to the browser's storage.
    web_test.load(driver, server.url("?ads=none"), failures, f"{cars} cars: page for the tuning")
    written = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "Module.FS.writeFile(arguments[0], arguments[1]);"
        "Module.FS.syncfs(false, (error) => done(!error));", name, json.dumps(tuning))
    if not written:
        return {"cars": cars, "error": "the tuning could not be written"}
    query = ("?ads=none&refill-belts&tuning=" + name +
             "".join("&grant=" + urllib.parse.quote(g, safe="=:_") for g in grants))
    web_test.load(driver, server.url(query), failures, f"{cars} cars")
    # The second visit opens with the welcome-back popup; the desktop bench's fresh profile has
    # none, and its panel would hide most of the belts.
    if web_test.wait_for(driver, lambda: "welcomeClaim" in web_test.state(driver), 10):
        web_test.press_until(driver, "welcomeClaim", lambda t: "welcomeClaim" not in t, 30)
    time.sleep(5)  # the restored cars settle
    failures.check("welcomeClaim" not in web_test.state(driver), f"{cars} cars: the welcome-back popup is closed")
    s0, t0 = web_test.state(driver), time.time()
    time.sleep(seconds)
    s1, t1 = web_test.state(driver), time.time()
    fps = (s1["frames"] - s0["frames"]) / (t1 - t0)
    figures = {"cars": cars, "carsOnBelts": sum(s1["carsOnBelts"]), "fps": round(fps, 1),
               "frameMs": round(1000 / fps, 1) if fps > 0 else None, "seconds": seconds,
               "fellAndRefilled": s1["carsFallen"] - s0["carsFallen"], "beltLength": length}
    print(json.dumps(figures), flush=True)
    if shots := os.environ.get("BELTDROP_BENCH_SHOTS"):  # what was in view (for a look, not timed runs)
        pathlib.Path(shots).mkdir(parents=True, exist_ok=True)
        driver.save_screenshot(str(pathlib.Path(shots) / f"web-{cars}.png"))
    return figures


def medians(runs):
    """The median frame rate of each car count's runs, with their range."""
    out = []
    for cars in dict.fromkeys(r["cars"] for r in runs):
        fps = sorted(r["fps"] for r in runs if r["cars"] == cars and "fps" in r)
        if fps:
            out.append({"cars": cars, "fpsMedian": statistics.median(fps), "fpsRange": [fps[0], fps[-1]],
                        "frameMsMedian": round(1000 / statistics.median(fps), 1) if fps[0] > 0 else None,
                        "runs": len(fps)})
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", default=str(web_test.ROOT / "build/web/site"))
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--out")
    parser.add_argument("--cars", default="", help="only the frame rate with these car counts (e.g. 300,1000)")
    parser.add_argument("--seconds", type=float, default=30.0, help="seconds each car count is measured")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each car count (the median and range of them)")
    parser.add_argument("--scale", type=float, default=3, help="the phone's device pixel ratio (the page caps it at 2)")
    options = parser.parse_args()
    site = pathlib.Path(options.site)
    figures = {"sizes": sizes(site)}
    profile = tempfile.mkdtemp(prefix="beltdrop-measure-")
    server = web_test.Server(site)
    driver = web_test.open_browser(profile)
    if options.scale != 3:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": options.scale, "mobile": True})
    failures = web_test.Failures()
    try:
        if options.cars:
            runs = [cars_frame_rate(driver, server, failures, int(n), options.seconds)
                    for _ in range(options.repeat) for n in options.cars.split(",")]
            figures = {"carFrames": runs, "scale": options.scale}
            if options.repeat > 1:
                figures["medians"] = medians(runs)
            print(json.dumps(figures, indent=2))
            if options.out:
                pathlib.Path(options.out).write_text(json.dumps(figures, indent=2) + "\n")
            return 0
        driver.execute_cdp_cmd("Performance.enable", {})
        loads = []
        for _ in range(3):  # the first load also installs the offline copy; the later ones use it
            first, _, _ = web_test.load(driver, server.url("?ads=none"), failures, "load")
            loads.append(round(first))
        figures["navigationToFirstFrameMs"] = loads
        s = web_test.state(driver)
        if "firstCarBuy" in s:
            web_test.tap_game(driver, s["firstCarBuy"], s)
        figures["memoryAtStart"] = memory(driver)
        samples = []
        end = time.time() + options.minutes * 60
        last_frames, last_time = web_test.state(driver)["frames"], time.time()
        while time.time() < end:
            s = web_test.state(driver)
            if "welcomeClaim" in s:
                web_test.tap_game(driver, s["welcomeClaim"], s)
            elif "claim" in s:
                web_test.tap_game(driver, s["claim"], s)
            elif "levelUp" in s:
                web_test.tap_game(driver, s["levelUp"], s)
            elif "firstCarBuy" in s:
                web_test.tap_game(driver, s["firstCarBuy"], s)
            elif len(s["cars"]) >= 3:
                web_test.tap_game(driver, s["cars"][0], s)
            time.sleep(1.0)
            if time.time() - last_time > 20:
                s = web_test.state(driver)
                fps = (s["frames"] - last_frames) / (time.time() - last_time)
                samples.append({"t": round(time.time() - end + options.minutes * 60), "fps": round(fps, 1),
                                "cars": sum(s["carsOnBelts"]), "level": s["level"], **memory(driver)})
                print(json.dumps(samples[-1]), flush=True)
                last_frames, last_time = s["frames"], time.time()
        figures["samples"] = samples
        figures["memoryAtEnd"] = memory(driver)
        figures["minutes"] = options.minutes
    finally:
        driver.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
    text = json.dumps(figures, indent=2)
    print(text)
    if options.out:
        pathlib.Path(options.out).write_text(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
