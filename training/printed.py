"""Printed paper-number boxes, and the digits that the reader cuts from them."""

import cv2
import numpy as np
from PIL import Image, ImageDraw

import fonts
import paper

LENGTH = 7
ZOOM = 4
FONT_SIZE = 96
# Left, top, width and height as shares of the box.
DIGIT_AREA = (0.52, 0.12, 0.45, 0.74)
ABSENT_SQUARE = (0.19, 0.61, 0.12, 0.22)


def _typeset(face, number, spacing):
    """White digits on black at an even pitch, cut to their ink."""
    font = fonts.load(face, FONT_SIZE)
    pitch = font.getlength("0") * spacing
    line = Image.new("L", (round(pitch * (len(number) + 2)), 2 * FONT_SIZE))
    for i, digit in enumerate(number):
        ImageDraw.Draw(line).text(((i + 1.5) * pitch, FONT_SIZE), digit, 255, font, "mm")
    return np.array(line.crop(line.getbbox()))


def box(dice, face, number, digit_height):
    """The grey crop of a box with `number` in it, `digit_height` pixels high if that fits."""
    width, height = dice.randint(200, 318), dice.randint(40, 68)
    size = np.array([width, height]) * ZOOM
    ink = np.zeros(size[::-1], np.uint8)
    cv2.rectangle(ink, (ZOOM, ZOOM), tuple(size - ZOOM), 255, dice.randint(ZOOM, 2 * ZOOM))
    cv2.rectangle(ink, np.rint(np.tile(size, 2) * ABSENT_SQUARE).astype(int), 255, ZOOM)

    corner, area = np.reshape(DIGIT_AREA, (2, 2)) * size
    digits = _typeset(face, number, dice.triangular(1, 1.45, 1))
    scale = min(digit_height * ZOOM / len(digits), *((area - 4 * ZOOM) / digits.shape[::-1]))
    digits = cv2.resize(digits, None, fx=scale, fy=scale, interpolation=cv2.INTER_AREA)
    left, top = (corner + (area - digits.shape[::-1]) * dice.arrays.uniform(0.2, 0.8, 2)).astype(int)
    ink[top : top + digits.shape[0], left : left + digits.shape[1]] = digits
    return _scanned(dice, ink, (width, height))


def _scanned(dice, ink, size):
    skew = cv2.getRotationMatrix2D((ink.shape[1] / 2, ink.shape[0] / 2), dice.gauss(0, 0.15), 1)
    cover = cv2.resize(cv2.warpAffine(ink, skew, ink.shape[::-1]), size, interpolation=cv2.INTER_AREA) / np.float32(255)
    spread = cv2.GaussianBlur(cover, (5, 5), dice.uniform(0.2, 0.7)) ** dice.uniform(0.7, 1.2)
    white, black = dice.uniform(230, 255), dice.uniform(0, 70)
    image = white + (black - white) * spread + dice.uniform(0, 5) * dice.grain(cover.shape)
    return paper.jpeg(image.clip(0, 255).astype(np.uint8), dice.randint(60, 95))


def random_number(dice):
    return "".join(dice.choices("0123456789", k=LENGTH))


def _cut_digits(dice, gray):
    """The digits in binary as the reader sees them, now and then short of a column or a row as its cuts leave them."""
    binary = cv2.threshold(gray, 0, 255, cv2.THRESH_BINARY_INV | cv2.THRESH_OTSU)[1]
    left, top, width, height = np.rint(np.tile(gray.shape[::-1], 2) * DIGIT_AREA).astype(int)
    area = binary[top : top + height, left : left + width]
    left, top, width, height = cv2.boundingRect(area)
    line = area[top + dice.chance(0.05) : top + height - dice.chance(0.05), left : left + width]
    ink = np.count_nonzero(line, axis=0)
    pitch = (width + 2) / LENGTH
    cuts = [min(range(round(i * pitch) - 3, round(i * pitch) + 2), key=lambda x: ink[x]) for i in range(1, LENGTH)]
    cuts = [0, *(cut + dice.weighted([(88, 0), (4, -1), (4, 1), (4, 2)]) for cut in cuts), width]
    for start, end in zip(cuts, cuts[1:]):
        left, top, width, height = cv2.boundingRect(line[:, start:end])
        yield line[top : top + height, start + left : start + left + width]


def samples(dice, boxes):
    for _ in range(boxes):
        number = random_number(dice)
        gray = box(dice, dice.choice(fonts.PRINT), number, dice.triangular(10, 28, 14))
        for image, digit in zip(_cut_digits(dice, gray), number):
            if len(image) >= 5:
                yield image, int(digit)
