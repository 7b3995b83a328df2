"""Where handwritten digits come from."""

import cv2
import numpy as np
from PIL import Image, ImageDraw

import fonts
import mnist
import shapes
import strokes

MNIST_ZOOM = 3
# In glyph heights: the spread of the smooth field that reshapes a digit, and how often it does.
WARP = 0.045
WARPED_SHARE = 0.8


def _cloud(mask):
    return strokes.unit(cv2.findNonZero(mask)[:, 0].astype(np.float32))


def _zoomed(image):
    return cv2.resize(image, None, fx=MNIST_ZOOM, fy=MNIST_ZOOM, interpolation=cv2.INTER_CUBIC)


def _core(image):
    """The middle of an MNIST digit's strokes, with narrow loops kept open; a pen widens it again."""
    zoomed = _zoomed(image)
    valleys = cv2.subtract(cv2.blur(zoomed, (7, 7)), zoomed) > 4
    return ((zoomed > 0.45 * zoomed.max()) & ~valleys).astype(np.uint8) * 255


def _thinned(mask):
    x, y, width, height = cv2.boundingRect(mask)
    window = np.s_[max(y - 1, 0) : y + height + 1, max(x - 1, 0) : x + width + 1]
    thin = np.zeros_like(mask)
    thin[window] = cv2.ximgproc.thinning(mask[window], thinningType=cv2.ximgproc.THINNING_GUOHALL)
    return thin


def _font_glyph(name, digit):
    page = Image.new("L", (240, 240))
    ImageDraw.Draw(page).text((50, 30), digit, 255, fonts.load(name, 120))
    return _cloud(_thinned(cv2.compare(np.array(page), 100, cv2.CMP_GT)))


class MnistHands:
    """The writers of one part of MNIST, as they wrote."""

    def __init__(self, folder, part):
        self.images, self.labels = mnist.load(folder, part)
        self._centre_lines = {}
        self._indices = {digit: np.flatnonzero(self.labels == int(digit)) for digit in shapes.DIGITS}

    def pick(self, dice, digit):
        return dice.choice(self._indices[digit])

    def glyph(self, index):
        core = _core(self.images[index])
        # Peeled by about a pen's width, but never broken apart.
        return _cloud(cv2.erode(core, np.ones((3, 3))) | self.centre_line(index))

    def centre_line(self, index):
        if index not in self._centre_lines:
            self._centre_lines[index] = np.packbits(_thinned(_core(self.images[index])))
        return np.unpackbits(self._centre_lines[index]).reshape(28 * MNIST_ZOOM, -1)

    def digit(self, dice, digit):
        return self.glyph(self.pick(dice, digit))


class TrainingHands:
    """MNIST's training writers, also with a fine pen, and the styles that MNIST lacks."""

    def __init__(self, folder):
        self._mnist = MnistHands(folder, "train")
        self._fonts = {digit: [_font_glyph(name, digit) for name in fonts.HANDWRITING] for digit in shapes.DIGITS}

    def digit(self, dice, digit):
        source = dice.weighted([(26, self._broad), (32, self._fine), (36, self._drawn), (6, self._font)])
        glyph = source(dice, digit)
        return strokes.warped(dice, glyph, WARP) if dice.chance(WARPED_SHARE) else glyph

    def _broad(self, dice, digit):
        return strokes.bent(dice, self._mnist.digit(dice, digit), 0.6)

    def _fine(self, dice, digit):
        return strokes.bent(dice, _cloud(self._mnist.centre_line(self._mnist.pick(dice, digit))), 0.7)

    def _drawn(self, dice, digit):
        return strokes.bent(dice, strokes.trace(dice, dice.choice(shapes.DIGITS[digit])))

    def _font(self, dice, digit):
        return strokes.bent(dice, dice.choice(self._fonts[digit]))
