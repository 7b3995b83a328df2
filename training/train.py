#!/usr/bin/python3
"""Remakes the files of models/ from one seed."""

import argparse
import functools
import multiprocessing
import os
import tempfile
import time
from pathlib import Path

import cv2
import numpy as np
import torch

import mnist
import network
import readers
from dice import Dice
from hands import TrainingHands

ROOT = Path(__file__).resolve().parent.parent
# Samples are drawn by this many processes at once; then the two networks are trained side by side, each with
# TRAINING_THREADS. A chunk's samples come from its own dice, so they do not depend on which process drew them,
# and a fixed number of threads keeps the sums, and so the files, the same from run to run.
WORKERS = 8
TRAINING_THREADS = 4
CHUNK = 10_000
# Without these the allocator hands every batch's memory back to the system, which takes a fifth of the time.
WORKER_ENVIRONMENT = {"MALLOC_MMAP_THRESHOLD_": str(2**25), "MALLOC_TRIM_THRESHOLD_": str(2**30)}


@functools.cache
def _hands(downloads):
    return TrainingHands(downloads)


def _single_threaded():
    torch.set_num_threads(1)
    cv2.setNumThreads(1)


def _draw(name, part, chunk, count, options, folder):
    _single_threaded()
    recipe = readers.NETWORKS[name]
    dice = Dice(f"{options.seed} {name} {part} {chunk}")
    images, labels = network.draw_samples(
        recipe.design, lambda: recipe.samples.sample(dice, _hands(options.downloads)), count
    )
    np.save(folder / f"{name} {part} {chunk} images.npy", images)
    np.save(folder / f"{name} {part} {chunk} labels.npy", labels)


def _make_svm(name, options):
    _single_threaded()
    started = time.monotonic()
    readers.SVMS[name](options, Dice(f"{options.seed} {name}"), _hands(options.downloads), options.effort)
    print(f"{name}: done in {(time.monotonic() - started) / 60:.1f} minutes", flush=True)


def _parts(name, options):
    """The chunks of samples that a network is trained, calibrated and checked on."""
    counts = {
        "training": round(readers.NETWORKS[name].count * options.effort),
        "calibration": readers.CALIBRATION_SAMPLES,
        "reference": readers.REFERENCE_SAMPLES,
    }
    for part, count in counts.items():
        for chunk, first in enumerate(range(0, count, CHUNK)):
            yield name, part, chunk, min(CHUNK, count - first)


def _load(folder, name, part):
    def joined(kind):
        """The chunks in order, copied into one array: the scores' samples fill a quarter of the memory."""
        files = sorted(folder.glob(f"{name} {part} * {kind}.npy"), key=lambda path: int(path.name.split()[2]))
        chunks = [np.load(path, mmap_mode="r") for path in files]
        whole = np.empty((sum(map(len, chunks)), *chunks[0].shape[1:]), chunks[0].dtype)
        first = 0
        for chunk in chunks:
            whole[first : first + len(chunk)] = chunk
            first += len(chunk)
        return whole

    return joined("images"), joined("labels")


def _make_network(name, options, folder):
    torch.set_num_threads(TRAINING_THREADS)
    cv2.setNumThreads(1)
    started = time.monotonic()
    samples = {part: _load(folder, name, part) for part in ("training", "calibration", "reference")}
    readers.make_network(name, options, Dice(f"{options.seed} {name} training"), samples)
    print(f"{name}: trained in {(time.monotonic() - started) / 60:.1f} minutes", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--only", nargs="+", choices=readers.MAKERS, default=list(readers.MAKERS))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--effort", type=float, default=1, help="share of the usual number of samples")
    parser.add_argument("--models", type=Path, default=ROOT / "models")
    parser.add_argument("--reference", type=Path, default=ROOT / "tests/imaging/classifiers/reference")
    parser.add_argument("--downloads", type=Path, default=ROOT / "build/training")
    options = parser.parse_args()
    mnist.fetch(options.downloads)
    for folder in (options.models, options.reference):
        folder.mkdir(parents=True, exist_ok=True)
    os.environ.update(WORKER_ENVIRONMENT)
    networks = [name for name in options.only if name in readers.NETWORKS]
    started = time.monotonic()
    with tempfile.TemporaryDirectory(dir=options.downloads) as scratch:
        folder = Path(scratch)
        with multiprocessing.get_context("spawn").Pool(WORKERS) as pool:
            svms = [pool.apply_async(_make_svm, (name, options)) for name in options.only if name in readers.SVMS]
            chunks = [(*part, options, folder) for name in networks for part in _parts(name, options)]
            pool.starmap(_draw, chunks, chunksize=1)
            for svm in svms:
                svm.get()
        print(f"samples drawn in {(time.monotonic() - started) / 60:.1f} minutes", flush=True)
        with multiprocessing.get_context("spawn").Pool(max(len(networks), 1)) as pool:
            pool.starmap(_make_network, [(name, options, folder) for name in networks], chunksize=1)


if __name__ == "__main__":
    main()
