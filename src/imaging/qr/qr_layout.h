// What each version of a QR symbol looks like: its size, where its data lies and how that is cut into blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/qr/qr_code.h"

constexpr int kLwqrMinVersion = 1;
constexpr int kLwqrMaxVersion = 40;
constexpr int kLwqrFinderModules = 7;

constexpr bool lwqrIsVersion(int version) {
    return kLwqrMinVersion <= version && version <= kLwqrMaxVersion;
}

constexpr int lwqrModulesAcross(int version) {
    return 4 * version + 17;
}

// Also takes a measured width: up to two modules too few or one too many still give the right version.
constexpr int lwqrVersionOfWidth(int modules) {
    return (modules - 15) >> 2;
}

// The modules that carry codeword bits, in reading order.
std::vector<cv::Point> lwqrDataModules(int version);

struct LwqrBlockLayout {
    int blocks;
    int parityPerBlock;  // codewords
};

LwqrBlockLayout lwqrBlockLayout(int version, LWQR_EC_LEVEL level);
