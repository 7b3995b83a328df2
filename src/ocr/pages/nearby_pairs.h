// Pairs the binary features of two images of one size that are roughly aligned already.
#pragma once

#include "ocr/pages/best_pairs.h"
#include "paper/paper_info.h"

// Each model keypoint is paired with the most similar keypoint within 100 pixels of its own place, if that
// is similar enough. The doubt grows with their difference and with how close the runner-up comes.
QvBestPairs qvFindNearbyPairs(const QvPageFeature& model, const QvPageFeature& cutOut, cv::Size size);
