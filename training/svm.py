"""Support-vector machines over the readers' HOG feature, written in OpenCV's storage format.

OpenCV's own trainer keeps every hard sample, which makes files of tens of megabytes. Here the support vectors
are a fixed number of cluster centres per class and only their weights are fitted (a "reduced" SVM).
"""

import itertools

import cv2
import numpy as np

SIDE = 28
HOG = cv2.HOGDescriptor((SIDE, SIDE), (14, 14), (7, 7), (7, 7), 9, 1, -1, cv2.HOGDescriptor_L2Hys, 0.2, False, 64)
GAMMA = 0.25
RIDGE = 0.02
NEWTON_STEPS = 12
VECTOR_DECIMALS = 2


def feature(image):
    """As LwcvFeatureHog computes it."""
    factor = SIDE / max(image.shape)
    height, width = (max(1, round(side * factor)) for side in image.shape)
    scaled = cv2.resize(
        image, (width, height), interpolation=cv2.INTER_AREA if width < image.shape[1] else cv2.INTER_LINEAR
    )
    canvas = np.zeros((SIDE, SIDE), np.uint8)
    top, left = (SIDE - height) // 2, (SIDE - width) // 2
    canvas[top : top + height, left : left + width] = scaled
    return HOG.compute(canvas).ravel()


def _centres(features, count):
    stop = (cv2.TERM_CRITERIA_MAX_ITER, 10, 0)
    return cv2.kmeans(features, count, None, stop, 1, cv2.KMEANS_PP_CENTERS)[2].round(VECTOR_DECIMALS)


def _kernel(a, b):
    return np.exp(-GAMMA * ((a * a).sum(1)[:, None] + (b * b).sum(1) - 2 * a @ b.T)).astype(float)


def _separate(features, signs, vectors):
    """The vectors' weights and the offset that minimise the squared hinge loss, by Newton's method."""
    inputs = np.column_stack([_kernel(features, vectors), np.ones(len(features))])
    penalty = RIDGE * np.pad(_kernel(vectors, vectors), (0, 1)) + 1e-4 * np.eye(len(vectors) + 1)
    in_margin = np.ones(len(features), bool)
    for _ in range(NEWTON_STEPS):
        active = inputs[in_margin]
        weights = np.linalg.solve(active.T @ active + penalty, active.T @ signs[in_margin])
        in_margin = signs * (inputs @ weights) < 1
    return weights[:-1], weights[-1]


def _numbers(values, decimals):
    """As short as they can be written: they are most of the file."""
    return " ".join(f"{v:.{decimals}f}".rstrip("0").rstrip(".").removeprefix("0") or "0" for v in values)


def _decision(weights, offset, indices):
    return (
        f"<_><sv_count>{len(weights)}</sv_count><rho>{-offset:.5f}</rho>\n"
        f"<alpha>{_numbers(weights, 5)}</alpha>\n<index>{' '.join(map(str, indices))}</index></_>"
    )


def _document(classes, vectors, decisions):
    return "\n".join([
        '<?xml version="1.0"?>',
        "<opencv_storage>",
        "<opencv_ml_svm>",
        "<format>3</format>",
        "<svmType>C_SVC</svmType>",
        f"<kernel><type>RBF</type><gamma>{GAMMA}</gamma></kernel>",
        f"<C>{1 / RIDGE}</C>",
        f"<term_criteria><iterations>{NEWTON_STEPS}</iterations></term_criteria>",
        f"<var_count>{vectors.shape[1]}</var_count>",
        f"<class_count>{classes}</class_count>",
        f'<class_labels type_id="opencv-matrix"><rows>{classes}</rows><cols>1</cols><dt>i</dt>',
        f"<data>{' '.join(map(str, range(classes)))}</data></class_labels>",
        f"<sv_total>{len(vectors)}</sv_total>",
        "<support_vectors>",
        *(f"<_>{_numbers(vector, VECTOR_DECIMALS)}</_>" for vector in vectors),
        "</support_vectors>",
        "<decision_functions>",
        *decisions,
        "</decision_functions>",
        "</opencv_ml_svm>",
        "</opencv_storage>\n",
    ])  # fmt: skip


def train(path, dice, samples, vectors_per_class):
    """Fits one decision for each pair of classes to (image, class) samples and writes the model to `path`."""
    cv2.setRNGSeed(dice.getrandbits(31))
    features, labels = map(np.array, zip(*((feature(image), label) for image, label in samples)))
    vectors = np.concatenate([_centres(features[labels == c], count) for c, count in enumerate(vectors_per_class)])
    owners = np.repeat(range(len(vectors_per_class)), vectors_per_class)
    decisions = []
    for pair in itertools.combinations(range(len(vectors_per_class)), 2):
        chosen, indices = np.isin(labels, pair), np.flatnonzero(np.isin(owners, pair))
        signs = np.where(labels[chosen] == pair[0], 1.0, -1.0)
        decisions.append(_decision(*_separate(features[chosen], signs, vectors[indices]), indices))
    path.write_text(_document(len(vectors_per_class), vectors, decisions))
