"""Score boxes, as the reader crops them from the colour page: frame included.

A score is written as a text such as "7", "12", "-2", "3.5" or "4+" (a raised plus is half a point too).
"X" stands for a cross and "#" for a digit that is struck out.
"""

import numpy as np

import paper
import shapes
import strokes

MINUS, CROSSED, NOTHING = 10, 11, 12
# A target that asks for equal odds, so that the reading is flagged.
UNDECIDED = -1
INKS = [(64, "red"), (10, "pink"), (10, "black"), (10, "blue"), (6, "pencil")]
# Each "d" becomes a random digit, each "n" one from 1 to 9.
PATTERNS = [
    (36, "d"), (20, "nd"), (10, ""), (11, "d.5"), (4, "nd.5"), (1, ".5"), (1.5, "d+"), (0.5, "nd+"), (0.5, "+"),
    (5, "-d"), (1, "-d.5"), (1.5, "-"), (2.5, "X"), (2.5, "#"), (1, "dX"), (1, "#d"), (1, "d#"), (1, "0d"),
    (1, "+d"),
]  # fmt: skip
# The share of a double box that each of its halves is read from.
HALF_WIDTH = 0.53


def fill_in(dice, pattern):
    return "".join(str(dice.randint(c == "n", 9)) if c in "dn" else c for c in pattern)


def classes(text):
    """The half-point flag and the two characters."""
    half = int(text.endswith((".5", "+")))
    if text.startswith("+") and text != "+":  # "three more points" to some markers, 3.5 to others
        half = UNDECIDED
    characters = text.removesuffix(".5").strip("+")
    found = [{"-": MINUS, "X": CROSSED, "#": CROSSED}.get(c) or int(c) for c in characters]
    return (half, *(found + [NOTHING, NOTHING])[:2])


def _character(dice, hands, character):
    """The glyph at its size and height in a line of digits 1 high."""
    if character == ".":
        length = dice.uniform(0.04, 0.1) if dice.chance(0.7) else dice.uniform(0.15, 0.28)
        dot = strokes.turned(strokes.line((0, 0), (0, length)), dice.gauss(0.2, 0.5))
        return dot + dice.arrays.normal(0, 0.012, dot.shape) + (0, dice.uniform(0.25, 0.45))
    if character == "-":
        dash = strokes.curve([(0, 0), (0.5, dice.gauss(0, 0.03)), (1, dice.gauss(-0.03, 0.08))])
        return dash * dice.uniform(0.3, 0.7) + (0, dice.gauss(0, 0.09))
    if character == "+":
        return strokes.trace(dice, shapes.MARKS["plus"][0]) * dice.uniform(0.4, 0.6) + (0, dice.uniform(-0.35, 0))
    if character == "X":
        return strokes.bent(dice, strokes.trace(dice, dice.choice(shapes.MARKS["cross"])), 0.6)
    if character == "#":
        return strokes.struck_out(dice, hands.digit(dice, str(dice.randrange(10))))
    return hands.digit(dice, character) * dice.uniform(0.88, 1.08) + (0, dice.gauss(0, 0.05))


def _line(dice, hands, text):
    glyphs, right = [], 0
    for i, character in enumerate(text):
        glyph = _character(dice, hands, character)
        if text[i - 1 : i] == "." and dice.chance(0.4):  # the 5 of a half is often written smaller
            shrink = dice.uniform(0.6, 0.9)
            glyph = glyph * shrink + (0, (1 - shrink) / 2)
        low, high = strokes.bounds(glyph)
        gap = dice.uniform(0.1, 0.28) if "." in text[max(i - 1, 0) : i + 1] else dice.triangular(0, 0.45, 0.18)
        glyphs.append(glyph + (right + gap - low[0], 0))
        right += gap + high[0] - low[0]
    return strokes.centred(strokes.turned(np.concatenate(glyphs), dice.gauss(-0.02, 0.06)))


def _write(dice, hands, scrap, text, left, width, ink):
    if not text:
        return
    area = np.array([width, scrap.size[1]]) - 6
    height = max(15, area[1] * dice.triangular(0.3, 0.95, 0.68))
    glyph = _line(dice, hands, text)
    points = paper.place(dice, glyph, area, height, overhang=3) + (left + 3, 3)
    digit_width = strokes.extent(points)[0] / len(text) if len(text) > 1 else height
    pen = paper.pick_pen(dice, ink, min(height / 9, digit_width / 5))
    pen.width *= max(1, area[1] / 70)
    scrap.write(points, pen)


def _framed(dice, width, height):
    scrap = paper.Scrap(dice, width, height, in_colour=True)
    pen = paper.grey_pen(dice.uniform(0, 120), dice.uniform(0.8, 3.6))
    if dice.chance(0.1):
        pen = paper.pick_pen(dice, "red", 2)
    scrap.frame([dice.triangular(-1, 5, 2) for _ in range(4)], pen)
    scrap.soil()
    return scrap, pen


def single(dice, hands, text):
    width = dice.randint(42, 68) if dice.chance(0.8) else dice.randint(34, 108)
    scrap, _ = _framed(dice, width, max(36, round(width * dice.uniform(0.8, 1.35))))
    _write(dice, hands, scrap, text, 0, width, dice.weighted(INKS))
    return scrap.scan()


def double(dice, hands, left, right):
    width, height = dice.randint(87, 122), dice.randint(51, 80)
    scrap, pen = _framed(dice, width, height)
    if dice.chance(0.75):
        middle = width / 2 + dice.gauss(0, 0.7)
        pen.width = min(pen.width, dice.uniform(0.8, 2.4))  # the rule between the halves is often finer
        scrap.rule([((middle, 2), (middle, height - 2))], pen)
    ink = dice.weighted(INKS)
    for text, start in ((left, 0), (right, width / 2)):
        _write(dice, hands, scrap, text, start, width / 2, ink)
    return scrap.scan()


def sample(dice, hands):
    """A single box or one half of a double box, and its classes."""
    text = fill_in(dice, dice.weighted(PATTERNS))
    if len(text) > 1 and dice.chance(0.9) or dice.chance(0.5):
        return single(dice, hands, text), classes(text)
    other = fill_in(dice, dice.choice(["", "d", "d"]))
    is_left = dice.chance(0.5)
    box = double(dice, hands, *((text, other) if is_left else (other, text)))
    half = round(HALF_WIDTH * box.shape[1])
    return box[:, :half] if is_left else box[:, -half:], classes(text)
