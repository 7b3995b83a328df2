"""A scrap of paper that is written on and scanned at 100 dpi. Lengths are pixels of the scan."""

import functools
from dataclasses import dataclass

import cv2
import numpy as np

import strokes

# The darkest and the lightest colour of each ink, as blue, green, red.
INKS = {
    "black": ((5, 5, 5), (85, 80, 80)),
    "blue": ((110, 25, 10), (225, 130, 85)),
    "red": ((20, 10, 170), (125, 110, 250)),
    "pencil": ((70, 70, 70), (175, 175, 175)),
    # Pencil copied in red: the paper mixed towards red by the darkness of the stroke, so light strokes come out pink.
    "pink": ((95, 90, 215), (215, 212, 246)),
}
GRAINY = ("pencil", "pink")
GREY_WEIGHTS = np.array([0.114, 0.587, 0.299], np.float32)


@dataclass
class Pen:
    colour: np.ndarray
    width: float
    unevenness: float = 0.0
    grain: float = 0.0


def pick_pen(dice, ink, widest):
    darkest, lightest = np.array(INKS[ink], np.float32)
    colour = darkest + (lightest - darkest) * dice.random() + dice.arrays.normal(0, 6, 3)
    width = min(dice.triangular(0.8, 3.2, 1.3), max(widest, 1))
    grain = dice.uniform(0.05, 0.22) if ink in GRAINY else 0.03
    return Pen(colour.clip(0, 255), width, dice.uniform(0, 0.35), grain)


def grey_pen(level, width):
    return Pen(np.full(3, level, np.float32), width)


@functools.cache
def _nib(diameter):
    offsets = np.arange(diameter) - (diameter - 1) / 2
    return (np.hypot(*np.meshgrid(offsets, offsets)) <= diameter / 2).astype(np.uint8)


def jpeg(image, quality):
    return cv2.imdecode(cv2.imencode(".jpg", image, (cv2.IMWRITE_JPEG_QUALITY, quality))[1], cv2.IMREAD_UNCHANGED)


class Scrap:
    def __init__(self, dice, width, height, in_colour):
        self.dice = dice
        self.size = np.array([width, height])
        self._zoom = 3 if max(width, height) <= 64 else 2
        self._shape = (height, width)
        self._light = np.ones((3 if in_colour else 1, height, width), np.float32)

    def write(self, points, pen):
        """Puts the pen down on every point."""
        canvas = self._canvas()
        x, y = (points * self._zoom).astype(np.intp).T
        inside = (x >= 0) & (y >= 0) & (x < canvas.shape[1]) & (y < canvas.shape[0])
        canvas[y[inside], x[inside]] = 255
        self._soak(cv2.dilate(canvas, _nib(max(2, round(pen.width * self._zoom)))), pen)

    def rule(self, lines, pen):
        """Prints straight lines, each a pair of ends."""
        canvas = self._canvas()
        ends = np.rint(np.array(lines) * self._zoom).astype(np.int32)
        cv2.polylines(canvas, list(ends), False, 255)
        self._soak(cv2.dilate(canvas, _nib(max(2, round(pen.width * self._zoom)))), pen)

    def frame(self, insets, pen):
        """Prints a slightly skewed box whose left, top, right and bottom lines lie `insets` inside the edges."""
        (width, height), (left, top, right, bottom) = self.size, insets
        ends = [
            (left, -9), (left, height + 9), (width - right, -9), (width - right, height + 9),
            (-9, top), (width + 9, top), (-9, height - bottom), (width + 9, height - bottom),
        ]  # fmt: skip
        if self.dice.chance(0.6):
            ends = np.clip(ends, (left, top), (width - right, height - bottom))
        skewed = strokes.turned(ends - self.size / 2, self.dice.gauss(0, 0.008)) + self.size / 2
        self.rule(skewed.reshape(4, 2, 2), pen)

    def soil(self):
        """Now and then a speck of dust, an eraser's smudge or a strip of correction tape."""
        dice = self.dice
        if dice.chance(0.12):
            specks = dice.arrays.uniform(0, 1, (dice.randint(1, 3), 2)) * self.size
            self.write(specks, grey_pen(dice.uniform(40, 200), dice.uniform(0.7, 1.6)))
        if dice.chance(0.15):
            self._light *= 1 - dice.uniform(0.01, 0.05) * dice.clouds(self._shape).clip(0)
        if dice.chance(0.1):
            left, top, right, bottom = (dice.randint(0, 7) for _ in range(4))
            self._light[:, top : self._shape[0] - bottom, left : self._shape[1] - right] *= dice.uniform(0.84, 1)

    def scan(self):
        dice = self.dice
        white = dice.triangular(205, 262, 255)
        tint = dice.arrays.normal(0, 3, (len(self._light), 1, 1)).astype(np.float32)
        light = self._light * (white + tint) + dice.uniform(0, 4) * dice.grain(self._shape)
        image = cv2.GaussianBlur(cv2.merge(list(light)), (5, 5), dice.triangular(0.2, 0.9, 0.3))
        return jpeg(image.clip(0, 255).astype(np.uint8), dice.randint(50, 98))

    def _canvas(self):
        return np.zeros((self._shape[0] * self._zoom, self._shape[1] * self._zoom), np.uint8)

    def _soak(self, canvas, pen):
        cover = cv2.resize(canvas, self._shape[::-1], interpolation=cv2.INTER_AREA) * np.float32(1 / 255)
        if pen.unevenness:
            pressure = 1 + pen.unevenness * self.dice.clouds(self._shape) + pen.grain * self.dice.grain(self._shape)
            cover *= pressure.clip(0.3, 1.1)
        colour = pen.colour if len(self._light) == 3 else np.array([pen.colour @ GREY_WEIGHTS])
        self._light *= (1 - (1 - colour / 255).astype(np.float32)[:, None, None] * cover).clip(0)


def place(dice, glyph, size, height, overhang=1.5):
    """A unit glyph at `height`, squeezed to fit into an area of `size` and put somewhere near its middle."""
    glyph = glyph * height
    width, height = strokes.extent(glyph)
    fit = min(1, dice.uniform(0.8, 0.95) * size[0] / max(width, 1))
    scale = np.array([fit, fit**0.5])
    play = np.maximum((size - scale * (width, height)) / 2 + overhang, 0)
    return glyph * scale + size / 2 + play * [dice.triangular(-1, 1), dice.triangular(-1, 1)]


def neighbour(dice, glyph, size):
    """A unit glyph in the next cell to the left or right, reaching a little into this one."""
    glyph = glyph * size[1] * dice.uniform(0.5, 0.85)
    distance = size[0] / 2 + strokes.extent(glyph)[0] / 2 - dice.uniform(0, 3)
    return glyph + size / 2 + (dice.choice((-1, 1)) * distance, dice.gauss(0, 3))
