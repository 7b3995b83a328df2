"""The four models: what each learns from, how large it is and how it comes to doubt."""

from dataclasses import dataclass

import cv2
import numpy as np
import torch

import cells
import network
import printed
import scores
import svm
import symbols
from caffe_files import CaffeNet

CELL = network.Design(
    name="handwritten_numberal",
    side=40,
    mean=(200,),
    convolutions=((16, 5, 2), (32, 3, 1), (48, 3, 2), (48, 3, 1), (64, 3, 2), (64, 3, 1), (96, 3, 2)),
    features=128,
    heads=(2, 12),
)
SCORE = network.Design(
    name="score_box",
    side=48,
    mean=(160, 160, 170),
    convolutions=((8, 5, 1), (16, 3, 2), (32, 3, 1), (48, 3, 2), (48, 3, 1), (64, 3, 2), (64, 3, 1), (96, 3, 2)),
    features=160,
    heads=(2, 13, 13),
)
CALIBRATION_SAMPLES = 10_000
REFERENCE_SAMPLES = 6
# The share of properly written samples that is flagged: the price of catching most misreads.
FLAGGED_SHARE = 0.03
# The score reader flags a box whose probabilities multiply to less than this.
UNSURE_BELOW = 0.5
DOUBT_STEEPNESS = 20
# Log odds. Sheets have far more empty cells and boxes than training has; a neighbour's stroke at the edge looks like a
# 1, and a smudge like a minus. The cells' doubt output ignores the prior, so a cell that it tips over stays flagged.
EMPTY_PRIOR = np.float32(1.5)
CONTENT_PRIOR = EMPTY_PRIOR * (np.arange(CELL.heads[1]) == cells.EMPTY)
SCORE_PRIORS = (np.float32(0), EMPTY_PRIOR * (np.arange(SCORE.heads[1]) == scores.NOTHING), np.float32(0))


def _certainty(spoilt, content):
    """2 for a clean cell with one possible content; lower when it looks spoilt or the content is ambiguous."""
    return spoilt.softmax(1)[:, cells.CLEAN] ** 2 + (content.softmax(1) ** 2).sum(1)


def export_cell_network(folder, net, raw, labels):
    """Writes the files and returns what the network in them computes from the heads' raw scores."""
    bar = float(_certainty(*raw)[labels[:, 0] == cells.CLEAN].quantile(FLAGGED_SHARE))
    caffe = CaffeNet(CELL.name, len(CELL.mean), CELL.side)
    features = net.export_features(caffe)
    heads = [
        caffe.inner_product(name, features, *network.parameters(h)) for name, h in zip(("state", "kind"), net.heads)
    ]
    odds = caffe.add("odds", "Concat", [caffe.add(f"{head}_odds", "Softmax", [head]) for head in heads])
    squares = caffe.add("squares", "Power", [odds], "power_param { power: 2 }")
    certainty = np.array([1, 0] + [1] * CELL.heads[1])
    caffe.inner_product(
        "doubt", squares, DOUBT_STEEPNESS * np.stack([certainty, 0 * certainty]), [0, DOUBT_STEEPNESS * bar]
    )
    weights, bias = network.parameters(net.heads[1])
    caffe.inner_product("content", features, weights, bias + CONTENT_PRIOR)
    caffe.save(folder)

    def outputs(spoilt, content):
        clean = torch.sigmoid(DOUBT_STEEPNESS * (_certainty(spoilt, content) - bar))
        return [torch.stack([clean, 1 - clean], 1), (content + torch.from_numpy(CONTENT_PRIOR)).softmax(1)]

    return outputs


def export_score_network(folder, net, raw, labels):
    """As above. The reader has no doubt output, so the probabilities are softened until a hesitation shows."""

    def flagged_share(temperature):
        confidence = torch.stack([(head / temperature).softmax(1).max(1).values for head in raw]).prod(0)
        return (confidence[labels[:, 0] != scores.UNDECIDED] < UNSURE_BELOW).float().mean()

    temperature = next(t for t in np.arange(1, 10, 0.01) if flagged_share(t) >= FLAGGED_SHARE)
    caffe = CaffeNet(SCORE.name, len(SCORE.mean), SCORE.side)
    features = net.export_features(caffe)
    for name, head, prior in zip(("half", "first", "second"), net.heads, SCORE_PRIORS):
        weights, bias = network.parameters(head)
        caffe.inner_product(name, features, weights / temperature, bias / temperature + prior)
    caffe.save(folder)
    return lambda *heads: [
        (head / temperature + torch.as_tensor(prior)).softmax(1) for head, prior in zip(heads, SCORE_PRIORS)
    ]


def _save_reference(folder, net, outputs, images):
    """A few inputs side by side and the trainer's answers to them, a line each, to hold the C++ side against."""
    cv2.imwrite(str(folder / f"{net.design.name}.png"), np.hstack(images))
    np.savetxt(folder / f"{net.design.name}.txt", torch.cat(outputs(*net.scores(images)), 1), "%.5f")


@dataclass(frozen=True)
class Recipe:
    design: network.Design
    samples: object  # the module whose sample(dice, hands) draws one
    export: object
    count: int
    epochs: int


def make_network(name, folders, dice, samples):
    """Trains on samples["training"], calibrates on samples that it has not seen and writes the files."""
    recipe = NETWORKS[name]
    net = network.train(recipe.design, dice, *samples["training"], recipe.epochs)
    images, labels = samples["calibration"]
    outputs = recipe.export(folders.models, net, net.scores(images), labels)
    _save_reference(folders.reference, net, outputs, samples["reference"][0])


def _make_printed(folders, dice, _hands, effort):
    svm.train(folders.models / "printing_number.xml", dice, printed.samples(dice, round(12_000 * effort)), [80] * 10)


def _make_symbols(folders, dice, hands, effort):
    samples = symbols.samples(dice, hands, round(90_000 * effort))
    svm.train(folders.models / "comment_symbol.xml", dice, samples, [300, 170, 90, 170, 60, 210])


NETWORKS = {
    "scores": Recipe(SCORE, scores, export_score_network, count=760_000, epochs=8),
    "cells": Recipe(CELL, cells, export_cell_network, count=840_000, epochs=8),
}
SVMS = {"printed": _make_printed, "symbols": _make_symbols}
MAKERS = [*NETWORKS, *SVMS]
