// One decoded QR symbol.
#pragma once

#include <opencv2/core/types.hpp>

#include <array>
#include <vector>

// The values are the two level bits of a symbol's format information.
enum LWQR_EC_LEVEL { LWQR_EC_LEVEL_M, LWQR_EC_LEVEL_L, LWQR_EC_LEVEL_H, LWQR_EC_LEVEL_Q };

using LwqrQuad = std::array<cv::Point, 4>;

struct LwqrCode {
    static constexpr int kNotDecoded = 32767;

    std::vector<char> data;
    int failedBlocks = kNotDecoded;  // Reed-Solomon blocks beyond repair
    LWQR_EC_LEVEL ecLevel = LWQR_EC_LEVEL_M;
    int version = 0;
    int mask = 0;
    LwqrQuad corners;  // top-left, top-right, bottom-right, bottom-left of the symbol, however it is turned
};
