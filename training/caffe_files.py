"""Writes a network as Caffe's two files: the description in text and the weights in protobuf's wire format."""

import numpy as np

# Field numbers of Caffe's NetParameter, LayerParameter, BlobProto and BlobShape messages.
NET_LAYER = 100
LAYER_NAME, LAYER_TYPE, LAYER_BLOBS = 1, 2, 7
BLOB_DATA, BLOB_SHAPE = 5, 7
SHAPE_DIM = 1
LENGTH_DELIMITED = 2


def _varint(value):
    return bytes([value]) if value < 0x80 else bytes([value & 0x7F | 0x80]) + _varint(value >> 7)


def _field(number, payload):
    return _varint(number << 3 | LENGTH_DELIMITED) + _varint(len(payload)) + payload


def _blob(array):
    array = np.asarray(array, "<f4")
    shape = _field(SHAPE_DIM, b"".join(map(_varint, array.shape)))
    return _field(LAYER_BLOBS, _field(BLOB_SHAPE, shape) + _field(BLOB_DATA, array.tobytes()))


class CaffeNet:
    """Layers are added in order; each one's output is named after it, and that name is returned."""

    def __init__(self, name, channels, side):
        self._name = name
        self._lines = [
            f'name: "{name}"',
            'input: "data"',
            f"input_shape {{ dim: 1 dim: {channels} dim: {side} dim: {side} }}",
        ]
        self._weights = b""

    def add(self, name, kind, bottoms, settings="", blobs=()):
        words = [f'name: "{name}"', f'type: "{kind}"', *(f'bottom: "{b}"' for b in bottoms), f'top: "{name}"', settings]
        self._lines.append(f"layer {{ {' '.join(words).strip()} }}")
        if blobs:
            layer = _field(LAYER_NAME, name.encode()) + _field(LAYER_TYPE, kind.encode())
            self._weights += _field(NET_LAYER, layer + b"".join(map(_blob, blobs)))
        return name

    def convolution(self, name, bottom, weights, bias, stride, pad):
        settings = f"num_output: {len(bias)} kernel_size: {weights.shape[-1]} stride: {stride} pad: {pad}"
        return self.add(name, "Convolution", [bottom], f"convolution_param {{ {settings} }}", (weights, bias))

    def inner_product(self, name, bottom, weights, bias):
        settings = f"inner_product_param {{ num_output: {len(bias)} }}"
        return self.add(name, "InnerProduct", [bottom], settings, (np.reshape(weights, (len(bias), -1)), bias))

    def save(self, folder):
        (folder / f"{self._name}.prototxt").write_text("\n".join(self._lines) + "\n")
        (folder / f"{self._name}.model").write_bytes(self._weights)
