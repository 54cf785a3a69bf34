#!/usr/bin/python3
"""Draws Kestrava's own pictures into data/: the application icon, the start-up picture, the two
logos of the about window (a JPEG and a GIF) and the conceptual-model figure of the numeric
output window. Needs python3-pil. Run it again after changing a drawing and commit the files."""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

NAVY = (0, 0, 128)
MAGENTA = (192, 0, 192)
WATER = (196, 224, 246)
SAND = (232, 214, 170)
PLUME = (200, 48, 48)
ETHANOL = (246, 176, 40)


def font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    try:
        return ImageFont.truetype(os.path.join(FONT_DIR, name), size)
    except OSError:
        return ImageFont.load_default()


def plume_emblem(size, background):
    """A kestrel-wing arc over a plume in ground water: the project's emblem."""
    image = Image.new("RGB", (size, size), background)
    draw = ImageDraw.Draw(image)
    s = size / 100.0
    draw.ellipse([4 * s, 4 * s, 96 * s, 96 * s], fill=WATER, outline=NAVY, width=max(1, int(3 * s)))
    # The plume: a teardrop widening downstream from the source on the left.
    points = []
    for k in range(0, 61):
        x = 18 + k
        half = 3 + 14 * math.sqrt(k / 60.0) * (1 - (k / 66.0) ** 6)
        points.append((x * s, (58 - half) * s))
    for k in range(60, -1, -1):
        x = 18 + k
        half = 3 + 14 * math.sqrt(k / 60.0) * (1 - (k / 66.0) ** 6)
        points.append((x * s, (58 + half) * s))
    draw.polygon(points, fill=PLUME)
    # The ethanol zone near the source.
    draw.rectangle([16 * s, 52 * s, 30 * s, 64 * s], fill=ETHANOL, outline=NAVY)
    # The wing.
    draw.arc([14 * s, 12 * s, 86 * s, 70 * s], 200, 340, fill=NAVY, width=max(2, int(5 * s)))
    draw.line([50 * s, 14 * s, 50 * s, 26 * s], fill=NAVY, width=max(2, int(4 * s)))
    return image


def save_icon():
    plume_emblem(64, (255, 255, 255)).save(os.path.join(DATA, "Kestrava.png"))


def save_startup():
    image = plume_emblem(180, (240, 240, 240)).convert("RGBA")
    # Transparent corners so the picture sits on the window's own colour.
    mask = Image.new("L", image.size, 0)
    ImageDraw.Draw(mask).ellipse([6, 6, 174, 174], fill=255)
    image.putalpha(mask)
    image.save(os.path.join(DATA, "Kestrava-Startup.png"))


def save_logos():
    logo = Image.new("RGB", (150, 90), (255, 255, 255))
    logo.paste(plume_emblem(80, (255, 255, 255)), (5, 5))
    draw = ImageDraw.Draw(logo)
    draw.text((88, 28), "K", font=font(40, True), fill=MAGENTA)
    draw.text((88, 70), "V1.0", font=font(12, True), fill=NAVY)
    logo.save(os.path.join(DATA, "Kestrava-Logo.jpg"), quality=92)

    emblem = plume_emblem(64, (255, 255, 255)).convert("P", palette=Image.ADAPTIVE, colors=32)
    emblem.save(os.path.join(DATA, "Kestrava-Emblem.gif"))


def arrow(draw, start, end, colour, width=2):
    draw.line([start, end], fill=colour, width=width)
    angle = math.atan2(end[1] - start[1], end[0] - start[0])
    for side in (-0.45, 0.45):
        tip = (end[0] - 10 * math.cos(angle + side), end[1] - 10 * math.sin(angle + side))
        draw.line([end, tip], fill=colour, width=width)


def save_conceptual_model():
    w, h = 600, 300
    image = Image.new("RGB", (w, h), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    small, normal, bold = font(10), font(12), font(13, True)

    draw.text((20, 10), "Conceptual model: plan view of the aquifer", font=bold, fill=NAVY)
    aquifer = [20, 40, w - 20, h - 60]
    draw.rectangle(aquifer, fill=WATER, outline=NAVY)
    centre = (aquifer[1] + aquifer[3]) // 2
    src_x, le_x, end_x = 60, 210, 540

    # Second zone: the decaying COC plume beyond Le.
    pts = []
    for k in range(0, 101):
        x = src_x + (end_x - src_x) * k / 100.0
        half = 22 + 70 * math.sqrt(k / 100.0) * (1 - (k / 104.0) ** 8)
        pts.append((x, centre - half))
    for k in range(100, -1, -1):
        x = src_x + (end_x - src_x) * k / 100.0
        half = 22 + 70 * math.sqrt(k / 100.0) * (1 - (k / 104.0) ** 8)
        pts.append((x, centre + half))
    draw.polygon(pts, fill=(238, 150, 150))
    # First zone: ethanol above its threshold, no COC biodegradation.
    first = [p for p in pts if p[0] <= le_x]
    draw.polygon(first, fill=ETHANOL)
    # The source.
    draw.rectangle([src_x - 12, centre - 22, src_x, centre + 22], fill=(90, 90, 90))

    draw.line([le_x, aquifer[1] + 8, le_x, aquifer[3] - 8], fill=NAVY, width=2)
    draw.line([end_x, aquifer[1] + 8, end_x, aquifer[3] - 8], fill=PLUME, width=2)
    draw.text((src_x - 40, aquifer[1] + 6), "Source (Ys wide, Zs thick)", font=small, fill=(40, 40, 40))
    draw.text((src_x + 20, centre - 8), "No biodegradation", font=small, fill=(60, 30, 0))
    draw.text((le_x + 20, centre - 8), "COC biodegrades (first or zero order)", font=small, fill=(90, 0, 0))
    draw.text((le_x - 12, aquifer[3] - 24), "Le", font=bold, fill=NAVY)
    draw.text((end_x - 78, aquifer[3] - 24), "Le + Lc", font=bold, fill=PLUME)
    arrow(draw, (w - 300, aquifer[1] + 20), (w - 180, aquifer[1] + 20), NAVY)
    draw.text((w - 300, aquifer[1] + 26), "Ground-water flow, v", font=small, fill=NAVY)

    y = h - 50
    draw.text((20, y), "Zone 1 (0 to Le): ethanol above its threshold; the COC spreads without decaying and reaches "
              "Cl at Le.", font=small, fill=(0, 0, 0))
    draw.text((20, y + 15), "Zone 2 (beyond Le): the COC decays from the virtual source concentration Cv down to the MCL.", font=small, fill=(0, 0, 0))
    draw.text((20, y + 30), "The plume area counts the grid cells in which the COC is at or above the MCL.",
              font=small, fill=(0, 0, 0))
    image.save(os.path.join(DATA, "Conceptual-Model.png"))


def main():
    os.makedirs(DATA, exist_ok=True)
    save_icon()
    save_startup()
    save_logos()
    save_conceptual_model()
    return 0


if __name__ == "__main__":
    sys.exit(main())
