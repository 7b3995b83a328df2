#!/usr/bin/python3
"""Remakes the files of models/ from one seed."""

import argparse
import multiprocessing
import os
import time
from pathlib import Path

import cv2
import torch

import mnist
import readers
from dice import Dice
from hands import TrainingHands

ROOT = Path(__file__).resolve().parent.parent
WORKERS = 3
# Without these the allocator hands every batch's memory back to the system, which takes a fifth of the time.
WORKER_ENVIRONMENT = {"MALLOC_MMAP_THRESHOLD_": str(2**25), "MALLOC_TRIM_THRESHOLD_": str(2**30)}


def make(name, options):
    # One thread for each model keeps the sums, and so the files, the same from run to run.
    torch.set_num_threads(1)
    cv2.setNumThreads(1)
    started = time.monotonic()
    readers.MAKERS[name](options, Dice(f"{options.seed} {name}"), TrainingHands(options.downloads), options.effort)
    print(f"{name}: done in {(time.monotonic() - started) / 60:.1f} minutes", flush=True)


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
    with multiprocessing.get_context("spawn").Pool(WORKERS) as pool:
        pool.starmap(make, [(name, options) for name in options.only], chunksize=1)


if __name__ == "__main__":
    main()
