#!/usr/bin/python3
"""Figures of the browser build in headless Chromium (software WebGL) as a 390x844 phone at
device pixel ratio 3: navigation to the first drawn frame, the transferred size of the page,
the frame rate while a player taps cars, and the page's memory after a long session.

    /usr/bin/python3 tests/web/measure_web.py [--minutes 10] [--out FILE]
"""
import argparse
import gzip
import json
import pathlib
import shutil
import sys
import tempfile
import time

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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", default=str(web_test.ROOT / "build/web/site"))
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--out")
    options = parser.parse_args()
    site = pathlib.Path(options.site)
    figures = {"sizes": sizes(site)}
    profile = tempfile.mkdtemp(prefix="beltdrop-measure-")
    server = web_test.Server(site)
    driver = web_test.open_browser(profile)
    failures = web_test.Failures()
    try:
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
            if "claim" in s:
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
