#!/usr/bin/python3
"""Writes the pictures that measure_models reads: writers, faces and seeds that training never sees.

Each set is a folder of pictures with "labels.txt", which gives a picture's name and its reading a line.
"""

import argparse
from pathlib import Path

import cv2

import cells
import fonts
import mnist
import printed
import scores
import symbols
from dice import Dice
from hands import MnistHands

ROOT = Path(__file__).resolve().parent.parent
SINGLE_SCORES = [(50, "d"), (25, "nd"), (15, "d.5"), (4, "nd.5"), (6, "-d")]
DOUBLE_SCORES = [(60, ("n", "d")), (30, ("", "d")), (5, ("0", "d")), (5, ("-", "d"))]


def paper_numbers(dice, _hands):
    for _ in range(4000):
        number = printed.random_number(dice)
        yield printed.box(dice, dice.choice(fonts.PRINT_HELD_OUT), number, dice.uniform(13, 24)), number


def mnist_cells(dice, hands):
    for index, digit in enumerate(hands.labels):
        yield cells.written(dice, hands, hands.glyph(index)), digit


def empty_cells(dice, hands):
    return ((cells.empty(dice, hands)[0], "") for _ in range(5000))


def spoilt_cells(dice, hands):
    return ((kind(dice, hands)[0], "?") for kind in [cells.crossed_out, cells.overwritten] * 500)


def single_scores(dice, hands):
    for _ in range(4000):
        text = scores.fill_in(dice, dice.weighted(SINGLE_SCORES))
        yield scores.single(dice, hands, text), text


def double_scores(dice, hands):
    for _ in range(4000):
        left, right = (scores.fill_in(dice, half) for half in dice.weighted(DOUBLE_SCORES))
        yield scores.double(dice, hands, left, right), left + right


def empty_single_boxes(dice, hands):
    return ((scores.single(dice, hands, ""), "") for _ in range(3000))


def empty_double_boxes(dice, hands):
    return ((scores.double(dice, hands, "", ""), "") for _ in range(10_000))


def correction_symbols(dice, hands):
    for label, name in list(enumerate(symbols.CLASSES)) * 700:
        yield symbols.patch(dice, hands, name), label


SETS = [
    paper_numbers, mnist_cells, empty_cells, spoilt_cells, single_scores, double_scores, empty_single_boxes,
    empty_double_boxes, correction_symbols,
]  # fmt: skip


def write_set(folder, samples):
    folder.mkdir(parents=True, exist_ok=True)
    with open(folder / "labels.txt", "w") as labels:
        for i, (image, label) in enumerate(samples):
            cv2.imwrite(str(folder / f"{i}.png"), image)
            print(f"{i}.png {label}", file=labels)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--seed", default="held out")
    parser.add_argument("--downloads", type=Path, default=ROOT / "build/training")
    options = parser.parse_args()
    cv2.setNumThreads(1)
    mnist.fetch(options.downloads)
    hands = MnistHands(options.downloads, "t10k")
    for samples in SETS:
        write_set(options.folder / samples.__name__, samples(Dice(f"{options.seed} {samples.__name__}"), hands))


if __name__ == "__main__":
    main()
