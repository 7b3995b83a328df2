"""Cells of a handwritten student number, as the reader crops them from the stretched grey page."""

import cv2

import paper
import shapes
import strokes

EMPTY, UNREADABLE = 10, 11
CLEAN, SPOILT = 0, 1
INKS = [(35, "black"), (25, "blue"), (35, "pencil"), (5, "red")]


def _any_digit(dice, hands):
    return hands.digit(dice, str(dice.randrange(10)))


def _blank(dice, hands):
    width = dice.randint(22, 52) if dice.chance(0.5) else dice.randint(32, 38)
    scrap = paper.Scrap(dice, width, round(width * dice.uniform(0.9, 1.35)), in_colour=False)
    if dice.chance(0.8):
        insets = [dice.triangular(-3, 3, -1) for _ in range(4)]
        scrap.frame(insets, paper.grey_pen(dice.uniform(0, 130), dice.uniform(0.8, 2.4)))
    if dice.chance(0.08):
        scrap.write(paper.neighbour(dice, _any_digit(dice, hands), scrap.size), _pen(dice, 25))
    if dice.chance(0.05):  # rubbed out, or showing through from the back
        ghost = paper.place(dice, _any_digit(dice, hands), scrap.size, scrap.size[1] * 0.7)
        scrap.write(ghost, paper.grey_pen(dice.uniform(238, 252), dice.uniform(1.5, 3)))
    scrap.soil()
    return scrap


def _pen(dice, glyph_height):
    return paper.pick_pen(dice, dice.weighted(INKS), glyph_height / 9)


def _scan(dice, scrap):
    """The page's contrast is stretched before the cells are cut from it."""
    image = scrap.scan()
    if dice.chance(0.3):
        return image
    dark, bright = dice.uniform(0, 59), cv2.medianBlur(image, 3).max() - dice.uniform(0, 6)
    return cv2.addWeighted(image, 255 / (bright - dark), image, 0, -dark * 255 / (bright - dark))


def written(dice, hands, glyph):
    """A cell with a unit glyph in it, or with none."""
    scrap = _blank(dice, hands)
    if glyph is not None:
        # Written into a printed cell, most digits take about half its height; written to fill it, more.
        share = dice.triangular(0.3, 1.0, 0.68) if dice.chance(0.5) else dice.triangular(0.32, 0.7, 0.5)
        height = max(12, scrap.size[1] * share)
        scrap.write(paper.place(dice, glyph, scrap.size, height), _pen(dice, height))
    return _scan(dice, scrap)


def _digit(dice, hands):
    digit = dice.randrange(10)
    return written(dice, hands, hands.digit(dice, str(digit))), (CLEAN, digit)


def empty(dice, hands):
    return written(dice, hands, None), (CLEAN, EMPTY)


def crossed_out(dice, hands):
    return written(dice, hands, strokes.struck_out(dice, _any_digit(dice, hands))), (SPOILT, UNREADABLE)


def _foreign(dice, hands):
    if dice.chance(0.3):
        glyph = strokes.unit(strokes.scribble(dice))
    else:
        glyph = strokes.trace(dice, dice.choice(shapes.MARKS["letter"] + shapes.MARKS["cross"]))
    return written(dice, hands, strokes.bent(dice, glyph)), (SPOILT, UNREADABLE)


def overwritten(dice, hands):
    """One digit on top of another; the heavier one is the likelier meaning."""
    # A 1 hides in the strokes of most digits, which leaves a clean-looking cell.
    first, second = dice.sample("023456789", 2)
    scrap = _blank(dice, hands)
    height = scrap.size[1] * dice.uniform(0.55, 0.85)
    pen = _pen(dice, height * 0.6)
    middle = scrap.size / 2 + dice.arrays.normal(0, 2, 2)
    for digit in (first, second):
        scrap.write(hands.digit(dice, digit) * height + middle + dice.arrays.normal(0, 1.5, 2), pen)
        pen.width *= dice.uniform(1, 1.5)
    return _scan(dice, scrap), (SPOILT, int(second))


def sample(dice, hands):
    """A cell and its classes: spoilt or clean, and the content."""
    kind = dice.weighted([(84, _digit), (7, empty), (4, crossed_out), (2, _foreign), (3, overwritten)])
    return kind(dice, hands)
