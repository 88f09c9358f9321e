#!/usr/bin/env python3
"""Writes the pictures and the panel template of the UI test screens under resources/UIPrefabs: the exit
dialog's panel and button pictures and the panel template the toolkit's test page copies.

    tools/make-ui-prefabs.py [resources-folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402


def rounded_coverage(x, y, w, h, r):
    """Share of pixel (x, y) inside a w x h rectangle with corners of radius r (4 x 4 samples)."""
    n = 4
    inside = 0
    for sy in range(n):
        for sx in range(n):
            px = x + (sx + 0.5) / n
            py = y + (sy + 0.5) / n
            cx = min(max(px, r), w - r)
            cy = min(max(py, r), h - r)
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                inside += 1
    return inside / (n * n)


def framed(w, h, radius, border, edge, fill):
    """A rounded rectangle: a border of `border` pixels in colour edge around fill(y), fill by row."""
    def pixel(x, y):
        outer = rounded_coverage(x, y, w, h, radius)
        inner_w, inner_h = w - 2 * border, h - 2 * border
        inner = 0.0
        if border <= x < w - border and border <= y < h - border:
            inner = rounded_coverage(x - border, y - border, inner_w, inner_h, max(radius - border, 1))
        body = fill(y)
        rgb = [round(edge[i] * (1 - inner) + body[i] * inner) for i in range(3)]
        return (rgb[0], rgb[1], rgb[2], round(255 * outer))
    return pixel


def panel_pixel():
    # Light blue-grey card with a dark slate frame; stretched over most of the screen.
    return framed(128, 96, 12, 3, (70, 80, 110), lambda y: (226, 230, 238))


def button_pixel():
    # 160 x 50, the dialog's button size: white at the top shading to light grey, grey frame.
    def fill(y):
        v = round(252 - 52 * y / 49)
        return (v, v, v)
    return framed(160, 50, 8, 2, (110, 110, 120), fill)


PANEL_TEMPLATE = {
    "name": "ReviewPanel1",
    "layer": 5,
    "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"texture": "UIPrefabs/UIPanel", "type": "Simple"}},
    ],
}


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    folder = os.path.join(resources, "UIPrefabs")
    os.makedirs(folder, exist_ok=True)
    files = {
        "UIPanel.png": content_files.png(128, 96, panel_pixel()),
        "UIButtonDefault.png": content_files.png(160, 50, button_pixel()),
        "ReviewPanel1.prefab": content_files.json_bytes(PANEL_TEMPLATE),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
