#!/usr/bin/env python3
"""Draws the work notice stamps (three times their 62-pixel size) with ImageMagick's convert.

Run from this folder: python3 draw_stamps.py
"""
import math
import subprocess

SIZE = 186
CENTRE = SIZE / 2
ANGLE = -19.2
FONT = "Noto-Sans-CJK-SC-Bold"

STAMPS = {
    # name: (label, ink, light)
    "approved": ("已通过", "#4F7B60", "#ECF5EF"),
    "completed": ("已完成", "#4F7B60", "#ECF5EF"),
    "active": ("处理中", "#548EE4", "#E2F2FF"),
    "rejected": ("驳回", "#A3575D", "#F8ECEE"),
    "urge": ("催办", "#E07C1E", "#FFF1E2"),
}


def circle(radius):
    return f"circle {CENTRE},{CENTRE} {CENTRE},{CENTRE - radius}"


def dot_points():
    # Four small dots in the band between the rings, turned with the label.
    points = []
    for base in (0, 90, 180, 270):
        theta = math.radians(base + ANGLE)
        x = CENTRE + 79 * math.cos(theta)
        y = CENTRE + 79 * math.sin(theta)
        points.append((x, y))
    return points


def frame_args(ink):
    args = ["-fill", "none", "-stroke", ink, "-strokewidth", "6", "-draw", circle(85)]
    args += ["-strokewidth", "2", "-draw", circle(72)]
    args += ["-stroke", "none", "-fill", ink]
    for x, y in dot_points():
        args += ["-draw", f"circle {x:.1f},{y:.1f} {x + 3.2:.1f},{y:.1f}"]
    return args


def draw(name, label, ink, light):
    point = 40 if len(label) > 2 else 46
    command = ["convert", "-size", f"{SIZE}x{SIZE}", "xc:none", "-fill", light, "-stroke", "none",
               "-draw", circle(90)]
    command += frame_args(ink)
    command += ["-stroke", "none", "-fill", ink, "-font", FONT, "-pointsize", str(point), "-gravity", "center",
                "-annotate", f"{ANGLE}x{ANGLE}+2+2", label, f"PNG32:{name}.png"]
    subprocess.run(command, check=True)


def main():
    for name, (label, ink, light) in STAMPS.items():
        draw(name, label, ink, light)
    # The frame of drawn stamps: rings only, in white, tinted by the client.
    command = ["convert", "-size", f"{SIZE}x{SIZE}", "xc:none"] + frame_args("#FFFFFF") + ["PNG32:frame.png"]
    subprocess.run(command, check=True)


if __name__ == "__main__":
    main()
