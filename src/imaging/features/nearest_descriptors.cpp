#include "imaging/features/nearest_descriptors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// Dot products of so many queries with so many candidates at once stay in registers while the descriptors stream past.
constexpr int kLanes = 8;
constexpr int kQueriesAtOnce = 4;
constexpr int kCandidatesAtOnce = 2 * kLanes;
// Candidates whose descriptors, laid out as columns, stay in the cache while every query meets them.
constexpr int kCandidatesAChunk = 4 * kCandidatesAtOnce;

using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

float squaredNorm(const float* descriptor, int length) {
    float sum = 0;
    for (int d = 0; d < length; ++d)
        sum += descriptor[d] * descriptor[d];
    return sum;
}

// A chunk of candidates, element d of candidate c at d * kCandidatesAChunk + c; zeros beyond the last.
struct Chunk {
    std::vector<float> columns;
    std::vector<float> squaredNorms;
    int first = 0;
    int count = 0;
};

void fill(Chunk& chunk, const cv::Mat& from, int first, int count) {
    chunk.first = first;
    chunk.count = count;
    std::ranges::fill(chunk.columns, 0.0F);
    for (int c = 0; c < count; ++c) {
        const float* descriptor = from.ptr<float>(first + c);
        for (int d = 0; d < from.cols; ++d)
            chunk.columns[static_cast<std::size_t>(d) * kCandidatesAChunk + c] = descriptor[d];
        chunk.squaredNorms[c] = squaredNorm(descriptor, from.cols);
    }
}

// Each lane sums its own products in the order of the elements, so the result is the same at any vector width.
LW_VECTOR_CLONES void offerChunk(const float* const* queries, const float* queryNorms, int queryCount, int length,
                                 const Chunk& chunk, LwcvNearest* nearest) {
    for (int c0 = 0; c0 < chunk.count; c0 += kCandidatesAtOnce) {
        Lanes dots[kQueriesAtOnce][2] = {};
        for (int d = 0; d < length; ++d) {
            const float* column = &chunk.columns[static_cast<std::size_t>(d) * kCandidatesAChunk + c0];
            Lanes low;
            Lanes high;
            std::memcpy(&low, column, sizeof(Lanes));
            std::memcpy(&high, column + kLanes, sizeof(Lanes));
            for (int q = 0; q < kQueriesAtOnce; ++q) {
                const float element = queries[q][d];
                dots[q][0] += element * low;
                dots[q][1] += element * high;
            }
        }
        const int candidates = std::min(kCandidatesAtOnce, chunk.count - c0);
        for (int q = 0; q < queryCount; ++q) {
            for (int c = 0; c < candidates; ++c) {
                const float dot = dots[q][c / kLanes][c % kLanes];
                const float squared = queryNorms[q] + chunk.squaredNorms[c0 + c] - 2 * dot;
                nearest[q].offer(std::max(squared, 0.0F), chunk.first + c0 + c);
            }
        }
    }
}

}  // namespace

void lwcvOfferNearest(const cv::Mat& to, cv::Range queries, const cv::Mat& from, cv::Range candidates,
                      std::span<LwcvNearest> nearest) {
    QV_ASSERT(to.type() == CV_32F && from.type() == CV_32F && to.cols == from.cols);
    QV_ASSERT(queries.start >= 0 && queries.end <= to.rows && candidates.start >= 0 && candidates.end <= from.rows);
    QV_ASSERT(nearest.size() >= static_cast<std::size_t>(queries.size()));
    if (queries.empty() || candidates.empty())
        return;
    std::vector<float> queryNorms(queries.size());
    for (int q = 0; q < queries.size(); ++q)
        queryNorms[q] = squaredNorm(to.ptr<float>(queries.start + q), to.cols);
    Chunk chunk{std::vector<float>(static_cast<std::size_t>(from.cols) * kCandidatesAChunk),
                std::vector<float>(kCandidatesAChunk)};
    for (int first = candidates.start; first < candidates.end; first += kCandidatesAChunk) {
        fill(chunk, from, first, std::min(kCandidatesAChunk, candidates.end - first));
        for (int q0 = 0; q0 < queries.size(); q0 += kQueriesAtOnce) {
            // A short last group repeats its last query, whose sums are not offered twice.
            const int count = std::min(kQueriesAtOnce, queries.size() - q0);
            std::array<const float*, kQueriesAtOnce> rows{};
            for (int q = 0; q < kQueriesAtOnce; ++q)
                rows[q] = to.ptr<float>(queries.start + q0 + std::min(q, count - 1));
            offerChunk(rows.data(), &queryNorms[q0], count, to.cols, chunk, &nearest[q0]);
        }
    }
}
