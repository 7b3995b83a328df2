"""A teacher's correction symbols, and the crops of the red-ink map that the reader classifies."""

import math

import cv2
import numpy as np

import paper
import shapes
import strokes

# In the order of QV_COMMENT_SYMBOL_TYPE.
CLASSES = ["other", "tick", "slash", "cross", "backslash", "half right"]
MARGIN = 8
# Dark writing cuts the red stroke that crosses it. A piece is learnt if it spans this share of the symbol's bounds.
SMALLEST_PIECE = 0.35


def _other(dice, hands):
    """Red ink that is no verdict: question marks, rings, underlines, points and words."""
    kind = dice.weighted([(2, "question mark"), (1.5, "ring"), (1, "letter"), (3, "digit"), (1.5, "line"), (1, "blot")])
    if kind == "digit":  # a slanted 1 is a slash to anyone
        return hands.digit(dice, dice.choice("023456789"))
    if kind == "blot":
        return strokes.scribble(dice)
    if kind == "line":
        waves = np.linspace(0, 1, dice.randint(6, 12))
        return strokes.curve(np.stack([waves, dice.uniform(0.02, 0.07) * (-1.0) ** np.arange(len(waves))], 1))
    return strokes.trace(dice, dice.choice(shapes.MARKS[kind]))


def _glyph(dice, hands, name):
    glyph = _other(dice, hands) if name == "other" else strokes.trace(dice, dice.choice(shapes.MARKS[name]), 0.055)
    glyph = strokes.turned(glyph * (math.exp(dice.gauss(0, 0.17)), 1), dice.gauss(0, 0.11))
    return strokes.centred(glyph) / strokes.extent(glyph).max()


def patch(dice, hands, name):
    """A piece of colour page with one symbol on it, half the time across a pupil's writing."""
    length = dice.triangular(16, 110, 30)
    glyph = _glyph(dice, hands, name) * length
    scrap = paper.Scrap(dice, *(strokes.extent(glyph).astype(int) + 2 * MARGIN), in_colour=True)
    for _ in range(dice.choice((0, 0, 1, 3))):
        writing = hands.digit(dice, str(dice.randrange(10))) * 18 + dice.arrays.uniform(0, 1, 2) * scrap.size
        scrap.write(writing, paper.pick_pen(dice, dice.choice(("black", "blue", "pencil")), 1.5))
    pen = paper.pick_pen(dice, "red", length / 9)
    pen.width = max(pen.width, 1.3)
    scrap.write(glyph + scrap.size / 2, pen)
    return scrap.scan()


def _red_map(image):
    blue, green, red = cv2.split(cv2.GaussianBlur(image, (3, 3), 0).astype(np.float32))
    redness = (red - 0.4 * blue - 0.6 * green) * 2 - np.abs(green - blue) * 0.5
    redness = np.rint(redness * (red >= np.maximum(green, blue))).clip(0, 255).astype(np.uint8)
    return cv2.subtract(redness, float(np.median(redness)))  # the median stands in for the whole page's mean


def _crop(image):
    """What the reader hands to the classifier, or None when too little of the symbol is left."""
    red = _red_map(image)
    ink = cv2.dilate(cv2.compare(red, 42, cv2.CMP_GT), np.ones((9, 9))) & cv2.compare(red, 12, cv2.CMP_GT)
    outlines = cv2.findContours(cv2.dilate(ink, np.ones((3, 3))), cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)[0]
    if not outlines:
        return None
    left, top, width, height = max(map(cv2.boundingRect, outlines), key=lambda box: box[2] * box[3])
    if min(width, height) < 5 or width * height < SMALLEST_PIECE * np.prod(np.array(red.shape) - 2 * MARGIN):
        return None
    crop = red[top + 1 : top + height - 1, left + 1 : left + width - 1]
    return cv2.convertScaleAbs(crop, alpha=min(255 / max(cv2.blur(crop, (3, 3)).max(), 1), 4))


def samples(dice, hands, count):
    for _ in range(count):
        label = dice.weighted([(3, 0), (2, 1), (1, 2), (2, 3), (1, 4), (2, 5)])
        crop = _crop(patch(dice, hands, CLASSES[label]))
        if crop is not None:
            yield crop, label
