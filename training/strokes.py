"""Glyphs as clouds of points along the pen's path, and the ways in which a hand bends them.

A glyph is an N x 2 array of (x, y); the pen's width is added only when it is put on paper.
"""

import functools
import math

import numpy as np

STEPS_PER_SPAN = 40


@functools.cache
def _spline_basis(count):
    """The matrix that turns `count` points into a dense Catmull-Rom curve through them."""
    steps = STEPS_PER_SPAN * (3 if count <= 3 else 1)
    t = np.linspace(0, 1, steps)[:, None] ** np.arange(4)
    span = t @ np.array([[0, 2, 0, 0], [-1, 0, 1, 0], [2, -5, 4, -1], [-1, 3, -3, 1]]) / 2
    basis = np.zeros((count - 1, steps, count))
    for first in range(count - 1):
        for k in range(4):
            basis[first, :, min(max(first + k - 1, 0), count - 1)] += span[:, k]
    return basis.reshape(-1, count)


def curve(points):
    return _spline_basis(len(points)) @ np.asarray(points, float)


@functools.cache
def _parse(path):
    """Each stroke as its points, in glyph heights, and the indices at which its smooth pieces end."""
    strokes = []
    for stroke in path.split("|"):
        words = stroke.split()
        points = np.array([word.rstrip("!").split(",") for word in words], float) / 100
        corners = [i for i, word in enumerate(words[:-1]) if word.endswith("!")]
        strokes.append((points, [0, *corners, len(words) - 1]))
    return strokes


def trace(dice, path, shake=0.045):
    """One hand's copy of a path of `shapes`: every point and every stroke lands a little off."""
    pieces = []
    spread = dice.uniform(0.3, 1) * shake
    for points, ends in _parse(path):
        points = points + dice.arrays.normal(0, spread, points.shape) + dice.arrays.normal(0, spread * 0.6, 2)
        pieces += [curve(points[first : last + 1]) for first, last in zip(ends, ends[1:])]
    return unit(np.concatenate(pieces))


def bounds(glyph):
    x, y = glyph.T
    return np.array([x.min(), y.min()]), np.array([x.max(), y.max()])


def extent(glyph):
    low, high = bounds(glyph)
    return high - low


def centred(glyph):
    low, high = bounds(glyph)
    return glyph - (low + high) / 2


def unit(glyph):
    """Centred on the origin and 1 high."""
    low, high = bounds(glyph)
    return (glyph - (low + high) / 2) / max(high[1] - low[1], 1e-6)


def turned(glyph, angle):
    cos, sin = math.cos(angle), math.sin(angle)
    return glyph @ np.array([[cos, sin], [-sin, cos]])


def bent(dice, glyph, amount=1.0):
    """A unit glyph with other proportions, slant and tilt."""
    x, y = glyph.T

    def wave(along, height):
        return dice.gauss(0, height * amount) * np.sin(along * dice.uniform(2, 7) + dice.uniform(0, math.tau))

    width = math.exp(dice.gauss(0, 0.19 * amount)) * (1 + dice.gauss(0, 0.2 * amount) * y)
    slant = dice.gauss(0.06, 0.16) * amount
    moved = np.stack([x * width + wave(y, 0.03) - slant * y, y + wave(y, 0.035) + wave(x, 0.025)], 1)
    return unit(turned(moved, dice.gauss(0, 0.08 * amount)))


def warped(dice, glyph, amount):
    """A unit glyph pushed about by a smooth field, as a hand draws one loop fuller or one stroke longer than another.

    The field is a 3 x 3 grid of offsets of spread `amount` over the glyph's bounds, blended bilinearly between them.
    """
    low, high = bounds(glyph)
    knots = dice.arrays.normal(0, amount, (3, 3, 2))
    where = 2 * (glyph - low) / np.maximum(high - low, 1e-6)
    corner = np.minimum(where.astype(np.intp), 1)
    x, y = (where - corner).T[..., None]
    column, row = corner.T
    moved = (
        knots[row, column] * (1 - x) * (1 - y)
        + knots[row, column + 1] * x * (1 - y)
        + knots[row + 1, column] * (1 - x) * y
        + knots[row + 1, column + 1] * x * y
    )
    return unit(glyph + moved)


def line(start, end):
    return curve([start, end])


def scribble(dice):
    """The zigzag or tangle that blots out a unit glyph."""
    turns = dice.randint(7, 14)
    if dice.chance(0.4):
        return curve(dice.arrays.uniform(-0.5, 0.5, (turns + 4, 2)) * (0.9, 1.1))
    zigzag = np.stack([0.42 * (-1.0) ** np.arange(turns), np.linspace(-0.45, 0.45, turns)], 1)
    return turned(curve(zigzag + dice.arrays.normal(0, 0.06, zigzag.shape)), dice.uniform(-1.6, 1.6))


def struck_out(dice, glyph):
    """A unit glyph under a scribble, a cross or a few parallel lines."""
    if dice.chance(0.4):
        return unit(np.concatenate([glyph, scribble(dice)]))
    if dice.chance(0.5):
        strikes = [(dice.gauss(angle, 0.15), dice.gauss(0, 0.05)) for angle in (0.9, -0.9)]
    else:
        angle = dice.uniform(-1.1, 0.9)
        strikes = [(dice.gauss(angle, 0.07), offset) for offset in (-0.12, 0.1, 0.3)[: dice.randint(2, 3)]]
    lines = [turned(line((-0.62, offset), (0.62, offset)), angle) for angle, offset in strikes]
    return unit(np.concatenate([glyph, *lines]))
