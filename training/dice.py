"""The one source of chance, so that a seed decides every sample."""

import random

import cv2
import numpy as np

NOISE_SIDE = 512


class Dice(random.Random):
    def __init__(self, seed):
        super().__init__(seed)
        self.arrays = np.random.default_rng(self.getrandbits(64))
        # Cutting windows from ready noise is many times faster than drawing it for each sample.
        self._grain = self.arrays.standard_normal((NOISE_SIDE, NOISE_SIDE), np.float32)
        clouds = cv2.GaussianBlur(self._grain, (0, 0), 4)
        self._clouds = clouds / clouds.std()

    def chance(self, probability):
        return self.random() < probability

    def weighted(self, table):
        """One value of a table of (weight, value) rows."""
        weights, values = zip(*table)
        return self.choices(values, weights)[0]

    def grain(self, shape):
        """Noise of unit spread, independent from pixel to pixel."""
        return self._window(self._grain, shape)

    def clouds(self, shape):
        """Noise of unit spread that changes over some ten pixels."""
        return self._window(self._clouds, shape)

    def _window(self, noise, shape):
        y, x = (self.randrange(NOISE_SIDE - side) for side in shape[:2])
        return noise[y : y + shape[0], x : x + shape[1]]
