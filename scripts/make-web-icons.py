#!/usr/bin/python3
"""Draws the page's app icons (web/icon-192.png, web/icon-512.png): a belt with a toy car and a
coin on the game's dark blue. Run again after changing the drawing; the PNGs are committed."""
import pathlib

from PIL import Image, ImageDraw

WEB = pathlib.Path(__file__).resolve().parent.parent / "web"


def draw(size: int) -> Image.Image:
    s = size / 512
    image = Image.new("RGB", (size, size), (27, 35, 48))
    d = ImageDraw.Draw(image)
    # The belt: a dark band with rollers, tilted towards the drop.
    d.rounded_rectangle([60 * s, 300 * s, 452 * s, 380 * s], radius=40 * s, fill=(60, 70, 86))
    for x in range(100, 452, 70):
        d.ellipse([(x - 18) * s, 322 * s, (x + 18) * s, 358 * s], fill=(95, 108, 128))
    # The car: body, cabin, wheels.
    d.rounded_rectangle([150 * s, 215 * s, 350 * s, 290 * s], radius=22 * s, fill=(226, 74, 62))
    d.rounded_rectangle([195 * s, 170 * s, 305 * s, 225 * s], radius=16 * s, fill=(240, 120, 100))
    d.rectangle([215 * s, 182 * s, 285 * s, 215 * s], fill=(170, 215, 240))
    for x in (195, 305):
        d.ellipse([(x - 28) * s, 262 * s, (x + 28) * s, 318 * s], fill=(30, 30, 34))
        d.ellipse([(x - 12) * s, 278 * s, (x + 12) * s, 302 * s], fill=(150, 150, 160))
    # The coin above it.
    d.ellipse([216 * s, 60 * s, 296 * s, 140 * s], fill=(245, 184, 61))
    d.ellipse([232 * s, 76 * s, 280 * s, 124 * s], outline=(200, 140, 30), width=max(1, int(6 * s)))
    return image


for size in (192, 512):
    draw(size).save(WEB / f"icon-{size}.png", optimize=True)
