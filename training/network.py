"""The small convolutional network behind both handwriting readers, and its training."""

from dataclasses import dataclass
from pathlib import Path

import cv2
import numpy as np
import torch
from torch import nn
from torch.nn.utils.fusion import fuse_conv_bn_eval

BATCH = 128
PEAK_LEARNING_RATE = 4e-3
WEIGHT_DECAY = 0.05
LABEL_SMOOTHING = 0.01
# Three times as fast where the processor has instructions for it, far slower elsewhere.
HAS_BFLOAT16 = "avx512_bf16" in Path("/proc/cpuinfo").read_text()


@dataclass(frozen=True)
class Design:
    name: str
    side: int
    mean: tuple  # per channel, as the reader subtracts it
    convolutions: tuple  # (outputs, kernel, stride)
    features: int
    heads: tuple  # classes per output position


def _block(inputs, outputs, kernel, stride, pad):
    return nn.Sequential(
        nn.Conv2d(inputs, outputs, kernel, stride, pad, bias=False), nn.BatchNorm2d(outputs), nn.ReLU(True)
    )


class Network(nn.Module):
    def __init__(self, design):
        super().__init__()
        self.design = design
        self._mean = np.full((design.side, design.side, len(design.mean)), design.mean, np.float32)
        self.blocks = nn.Sequential()
        channels, side = len(design.mean), design.side
        for outputs, kernel, stride in design.convolutions:
            self.blocks.append(_block(channels, outputs, kernel, stride, kernel // 2))
            channels, side = outputs, (side + stride - 1) // stride
        self.blocks.append(_block(channels, design.features, side, 1, 0))
        self.heads = nn.ModuleList(nn.Linear(design.features, classes) for classes in design.heads)
        self.to(memory_format=torch.channels_last)

    def forward(self, images):
        """The raw scores of each head for a batch of 8-bit images, N x H x W x C."""
        inputs = torch.from_numpy(images - self._mean).permute(0, 3, 1, 2)
        with torch.autocast("cpu", enabled=self.training and HAS_BFLOAT16):
            features = self.blocks(inputs)
        return [head(features.flatten(1).float()) for head in self.heads]

    @torch.no_grad()
    def scores(self, images):
        batches = [self(images[first : first + BATCH]) for first in range(0, len(images), BATCH)]
        return [torch.cat(head) for head in zip(*batches)]

    def export_features(self, caffe):
        """Adds everything below the heads, with batch normalisation folded into the weights."""
        top = "data"
        for number, (convolution, norm, _) in enumerate(self.blocks, 1):
            weights, bias = parameters(fuse_conv_bn_eval(convolution, norm))
            if number < len(self.blocks):
                top = caffe.convolution(
                    f"conv{number}", top, weights, bias, convolution.stride[0], convolution.padding[0]
                )
            else:
                top = caffe.inner_product("features", top, weights, bias)
            top = caffe.add(f"relu{number}", "ReLU", [top])
        return top


def parameters(layer):
    return layer.weight.detach().contiguous().numpy(), layer.bias.detach().numpy()


def to_input(design, image):
    """Stretched to the input size as the classifier does it."""
    return cv2.resize(image, (design.side, design.side), interpolation=cv2.INTER_LINEAR).reshape(
        design.side, design.side, -1
    )


def draw_samples(design, sample, count):
    images = np.empty((count, design.side, design.side, len(design.mean)), np.uint8)
    labels = np.empty((count, len(design.heads)), np.int64)
    for i in range(count):
        image, labels[i] = sample()
        images[i] = to_input(design, image)
    return images, labels


def _loss(scores, labels):
    """A negative label asks for equal odds among the classes."""
    classes = scores.shape[1]
    wanted = nn.functional.one_hot(labels.clamp(0), classes).float()
    wanted[labels < 0] = 1 / classes
    return nn.functional.cross_entropy(scores, wanted, label_smoothing=LABEL_SMOOTHING)


def train(design, dice, images, labels, epochs):
    torch.manual_seed(dice.getrandbits(32))
    network = Network(design)
    optimiser = torch.optim.AdamW(network.parameters(), weight_decay=WEIGHT_DECAY)
    steps = len(images) // BATCH
    schedule = torch.optim.lr_scheduler.OneCycleLR(
        optimiser, PEAK_LEARNING_RATE, total_steps=epochs * steps, pct_start=0.1
    )
    for epoch in range(1, epochs + 1):
        total = 0.0
        for batch in dice.arrays.permutation(len(images))[: steps * BATCH].reshape(steps, BATCH):
            loss = sum(map(_loss, network(images[batch]), torch.from_numpy(labels[batch]).T))
            optimiser.zero_grad(set_to_none=True)
            loss.backward()
            optimiser.step()
            schedule.step()
            total += loss.item()
        print(f"{design.name}: epoch {epoch} of {epochs}, loss {total / steps:.4f}", flush=True)
    return network.eval()
