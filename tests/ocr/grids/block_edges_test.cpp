#include "ocr/grids/block_edges.h"

#include <gmock/gmock.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/window_sums.h"
#include "ocr/grids/grid_search.h"

namespace {

constexpr std::array kStepTaps{-2, -3, -5, 5, 3, 2};

int mirrored(int index, int length) {
    return cv::borderInterpolate(index, length, cv::BORDER_REFLECT_101);
}

// The edges along one axis by their definition, one pixel at a time: the mean grey of a window across the axis,
// mirrored at the crop's edge, then a step filter along the axis, which sees the page around the crop; a bonus for a
// dark window at an ending; the strongest contrast from up to three pixels outwards, divided by one more than its
// distance; the fourth root of it, damped.
cv::Mat1f plainEdges(const cv::Mat1b& page, const cv::Rect& crop, const cv::Mat1b& darkShare, bool alongX, int length,
                     int outwards) {
    const int reach = length / 2;
    const float scale = 1 / static_cast<float>(10 * length);
    const auto pixel = [&](int along, int across, int y, int x) {
        return alongX ? page(crop.y + mirrored(y + across, crop.height), mirrored(crop.x + x + along, page.cols))
                      : page(mirrored(crop.y + y + along, page.rows), crop.x + mirrored(x + across, crop.width));
    };
    cv::Mat1f contrast(crop.size());
    for (int y = 0; y < crop.height; ++y) {
        for (int x = 0; x < crop.width; ++x) {
            int brightening = 0;
            for (int k = 0; k < static_cast<int>(kStepTaps.size()); ++k) {
                int sum = 0;
                for (int across = -reach; across <= reach; ++across)
                    sum += pixel(k - 3, across, y, x);
                brightening += kStepTaps[k] * sum;
            }
            const float begin = static_cast<float>(brightening) * -scale;
            const float edge = outwards < 0 ? begin : static_cast<float>(darkShare(y, x)) * (10.0F / 255) - begin;
            contrast(y, x) = qvPositiveContrast(edge);
        }
    }
    const cv::Size size = crop.size();
    cv::Mat1f edges(size);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            float peak = contrast(y, x);
            for (int distance = 1; distance < 4; ++distance) {
                const int seenY = alongX ? y : y + outwards * distance;
                const int seenX = alongX ? x + outwards * distance : x;
                if (seenY >= 0 && seenY < size.height && seenX >= 0 && seenX < size.width)
                    peak = std::max(peak, contrast(seenY, seenX) * (1 / static_cast<float>(distance + 1)));
            }
            edges(y, x) = std::sqrt(std::sqrt(std::min(peak, 64 + (peak - 64) * 0.25F)));
        }
    }
    return edges;
}

cv::Mat1f plainScoreMap(const cv::Mat1b& page, const cv::Rect& crop, cv::Size typical, cv::Size block) {
    cv::Mat1b dark;
    cv::threshold(page(crop), dark, cv::mean(page(crop))[0], UCHAR_MAX, cv::THRESH_BINARY_INV);
    const int rows = typical.height | 1;
    const int columns = typical.width | 1;
    const cv::Mat1f left = plainEdges(page, crop, {}, true, rows, -1);
    const cv::Mat1f right = plainEdges(page, crop, lwcvBlur(dark, {1, rows}), true, rows, 1);
    const cv::Mat1f top = plainEdges(page, crop, {}, false, columns, -1);
    const cv::Mat1f bottom = plainEdges(page, crop, lwcvBlur(dark, {columns, 1}), false, columns, 1);
    const cv::Size size = crop.size() - block;
    cv::Mat1f product(size);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            product(y, x) = left(y + block.height / 2, x) * top(y, x + block.width / 2) *
                            right(y + block.height / 2, x + block.width) *
                            bottom(y + block.height, x + block.width / 2);
    }
    cv::Mat1f map(size);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            float sum = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                const int column = mirrored(x + dx, size.width);
                const float down = product(mirrored(y - 1, size.height), column) + product(y, column) +
                                   product(mirrored(y + 1, size.height), column);
                sum = dx < 0 ? down : sum + down;
            }
            map(y, x) = sum * (1.0F / 9);
        }
    }
    return map;
}

// Three rows of six pencil circles, some filled, on grey paper with scanner noise.
cv::Mat1b circleGrid() {
    cv::Mat1b page(80, 200, 225);
    for (int row = 0; row < 3; ++row) {
        for (int option = 0; option < 6; ++option) {
            const cv::Point centre(14 + option * 33, 13 + row * 24);
            const bool filled = (option + row) % 3 == 1;
            cv::circle(page, centre, 8, filled ? 60 : 120, filled ? cv::FILLED : 1, cv::LINE_AA);
        }
    }
    cv::Mat1s noise(page.size());
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, 12);
    cv::Mat1b noisy;
    cv::add(page, noise, noisy, cv::noArray(), CV_8U);
    return noisy;
}

TEST(BlockEdges, ScoresAreThoseOfThePlainDefinition) {
    const cv::Mat1b grid = circleGrid();
    // Its mean is a whole 184, which counts as dark.
    cv::Mat1b levels(30, 40, 184);
    levels(cv::Rect(2, 2, 4, 5)) = 40;
    levels(cv::Rect(20, 10, 12, 15)) = 200;
    const struct {
        cv::Mat1b page;
        cv::Rect crop;
        cv::Size typical;
        std::vector<cv::Size> blocks;
    } cases[] = {
        {grid, {17, 9, 166, 47}, {17, 18}, {{16, 18}, {17, 19}, {18, 18}, {3, 2}}},
        {grid, {1, 0, 120, 40}, {16, 15}, {{16, 15}, {3, 20}}},  // the page ends within the step's reach
        {grid, {0, 0, 200, 80}, {17, 18}, {{16, 18}}},
        {grid, {30, 40, 60, 6}, {12, 15}, {{11, 4}, {1, 1}}},  // windows longer than the crop
        {levels, {0, 0, 40, 30}, {13, 13}, {{12, 12}, {13, 11}}},
    };
    for (const auto& [page, crop, typical, blocks] : cases) {
        const cv::Size smallest(std::ranges::min(blocks, {}, &cv::Size::width).width,
                                std::ranges::min(blocks, {}, &cv::Size::height).height);
        const QvBlockEdges edges(page(crop), typical, smallest);
        for (const cv::Size block : blocks) {
            const cv::Mat1f plain = plainScoreMap(page, crop, typical, block);
            // Edges kept for all the blocks, and for this one alone, which leaves them no place to spare.
            for (const cv::Mat1f& map :
                 {edges.scoreMap(block), QvBlockEdges(page(crop), typical, block).scoreMap(block)}) {
                ASSERT_EQ(map.size(), plain.size());
                EXPECT_EQ(cv::norm(map, plain, cv::NORM_INF), 0) << crop << " " << block;
            }
        }
    }
}

TEST(BlockEdges, ScoresOfSomeCornersAreThoseOfTheWholeMap) {
    const cv::Mat1b grid = circleGrid();
    const cv::Rect crop(17, 9, 166, 47);
    const cv::Size typical(17, 18);
    const cv::Rect cornerSets[] = {
        {3, 3, 140, 20},   // as a search's ranges leave them: neither the first rows and columns nor the last
        {0, 0, 5, 1},      // where the whole map is mirrored, above and before
        {1, 1, 200, 200},  // beyond the last corner of every block
        {0, 5, 1, 30},     // one column
        {148, 27, 5, 5},   // beyond the largest block's map, but not the smallest's
    };
    for (const cv::Rect& corners : cornerSets) {
        const QvBlockEdges edges(grid(crop), typical, {16, 18}, corners);
        for (const cv::Size block : {cv::Size(16, 18), cv::Size(17, 19), cv::Size(18, 18)}) {
            const cv::Mat1f plain = plainScoreMap(grid, crop, typical, block);
            const cv::Rect area = corners & cv::Rect({}, plain.size());
            const cv::Mat1f map = edges.scoreMap(block);
            ASSERT_EQ(map.size(), area.size()) << corners << " " << block;
            if (! area.empty()) {
                EXPECT_EQ(cv::norm(map, plain(area), cv::NORM_INF), 0) << corners << " " << block;
            }
        }
    }
}

}  // namespace
