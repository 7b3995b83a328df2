// Cuts the tile sheet and deals its tiles out with fixed seeds.
#include "hand_tiles.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <stdexcept>

namespace {

constexpr int kDigits = 10;
constexpr int kTilesPerScoreKind = 3;  // tens, units, single boxes

// Fixed, so that every run and every change of the models is measured on the same numbers and scores.
constexpr uint64_t kNumberSeed = 20240101;
constexpr uint64_t kScoreSeed = 20240102;

// cv::RNG rather than std::shuffle, whose order differs between standard libraries.
void shuffle(std::vector<int>& items, cv::RNG& rng) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i)
        std::swap(items[i], items[rng.uniform(0, i + 1)]);
}

std::vector<int> shuffledIndices(const std::vector<Tile>& tiles, bool (*wanted)(const Tile&), cv::RNG& rng) {
    std::vector<int> indices;
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        if (wanted(tiles[i]))
            indices.push_back(i);
    }
    shuffle(indices, rng);
    return indices;
}

bool isAny(const Tile&) {
    return true;
}

bool isZero(const Tile& tile) {
    return tile.digit == 0;
}

bool isNotZero(const Tile& tile) {
    return tile.digit != 0;
}

}  // namespace

std::vector<Tile> cutTiles(const cv::Mat3b& sheet) {
    const int side = sheet.rows / kDigits;
    if (side == 0 || sheet.rows % kDigits != 0 || sheet.cols % side != 0)
        throw std::runtime_error("the digit sheet is not ten rows of square tiles");
    std::vector<Tile> tiles;
    for (int column = 0; column < sheet.cols / side; ++column) {
        for (int digit = 0; digit < kDigits; ++digit)
            tiles.push_back({sheet(cv::Rect(column * side, digit * side, side, side)), digit, column});
    }
    return tiles;
}

std::vector<Writing> dealNumbers(const std::vector<Tile>& tiles, int length) {
    cv::RNG rng(kNumberSeed);
    const std::vector<int> order = shuffledIndices(tiles, isAny, rng);
    const size_t count = (order.size() + length - 1) / length;
    std::vector<Writing> numbers(count);
    for (size_t i = 0; i < count * length; ++i)
        numbers[i / length].push_back(order[i % order.size()]);
    return numbers;
}

ScoreDeal dealScores(const std::vector<Tile>& tiles) {
    cv::RNG rng(kScoreSeed);
    const size_t doubles = tiles.size() / kTilesPerScoreKind;
    std::vector<int> tens = shuffledIndices(tiles, isNotZero, rng);
    // The non-zero tiles that are not tens join the zeros for the units and the single boxes.
    std::vector<int> rest(tens.begin() + static_cast<std::ptrdiff_t>(doubles), tens.end());
    tens.resize(doubles);
    for (const int zero : shuffledIndices(tiles, isZero, rng))
        rest.push_back(zero);
    shuffle(rest, rng);

    ScoreDeal deal;
    for (size_t i = 0; i < doubles; ++i)
        deal.doubles.push_back({tens[i], rest[i]});
    for (size_t i = doubles; i < rest.size(); ++i)
        deal.singles.push_back({rest[i]});
    return deal;
}

std::string truthOf(const Writing& writing, const std::vector<Tile>& tiles) {
    std::string text;
    for (const int tile : writing)
        text += static_cast<char>('0' + tiles[tile].digit);
    return text;
}
