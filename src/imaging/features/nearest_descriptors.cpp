#include "imaging/features/nearest_descriptors.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// Descriptors are compared in whole numbers of this many steps to a unit, two elements to a 32-bit word: sums of
// products are then exact, the same in any order and at any vector width, and twice as many fit in a vector as floats.
// An element of a unit-length row is at most one unit, and a dot product of two such rows at most one unit squared.
constexpr float kSteps = 8192;
constexpr float kPerSquaredStep = 1 / (kSteps * kSteps);
constexpr double kMostSquaredNorm = 1.01;  // of a row, in units squared, to allow for the rounding

// Dot products of so many queries with so many candidates at once stay in registers while the descriptors stream past.
constexpr int kLanes = 8;
constexpr int kQueriesAtOnce = 4;
constexpr int kCandidatesAtOnce = 2 * kLanes;
// Candidates whose descriptors, laid out as columns, stay in the cache while every query meets them.
constexpr int kCandidatesAChunk = 4 * kCandidatesAtOnce;
// Words whose part of a squared distance, a bound of the whole from below, is made for every pair first. Of rows
// whose elements come middle first, those of the four middle regions: they leave a few pairs in a hundred to compare
// whole, and fewer words leave many more.
constexpr int kBoundingWords = 16;
// A group of which its bounds leave so many pairs, as while the nearest found are still far, is compared whole at full
// width, which then costs less than comparing the pairs one at a time.
constexpr int kPairsForWholeGroup = 12;

std::int32_t wordAt(const std::int16_t* row, int word) {
    std::int32_t value = 0;
    std::memcpy(&value, row + 2 * word, sizeof value);
    return value;
}

std::int32_t dotOf(const std::int16_t* a, const std::int16_t* b, int firstWord, int words) {
    std::int32_t dot = 0;
    for (int e = 2 * firstWord; e < 2 * words; ++e)
        dot += a[e] * b[e];
    return dot;
}

// Allocates whole cache lines, so that no load of eight candidates' words from a chunk straddles two.
template <typename T>
struct LineAligned {
    using value_type = T;
    static constexpr std::align_val_t kLine{64};

    LineAligned() = default;
    template <typename U>
    explicit LineAligned(const LineAligned<U>& /*other*/) {}
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kLine)); }
    void deallocate(T* values, std::size_t /*count*/) { ::operator delete(values, kLine); }
    bool operator==(const LineAligned& /*other*/) const = default;
};

// A chunk of candidates: word w of candidate c at w * kCandidatesAChunk + c; zeros beyond the last.
struct Chunk {
    explicit Chunk(int words)
        : columns(static_cast<std::size_t>(words) * kCandidatesAChunk),
          squaredNorms(kCandidatesAChunk),
          boundingNorms(kCandidatesAChunk) {}

    std::vector<std::int32_t, LineAligned<std::int32_t>> columns;
    std::vector<std::int32_t> squaredNorms;
    std::vector<std::int32_t> boundingNorms;  // of the leading kBoundingWords
    const LwcvDescriptorSteps* candidates = nullptr;
    int first = 0;
    int count = 0;

    const std::int16_t* row(int c) const { return candidates->row(first - candidates->first() + c); }
};

int boundingWords(int words) {
    return std::min(kBoundingWords, words);
}

void fill(Chunk& chunk, const LwcvDescriptorSteps& candidates, int first, int count) {
    chunk.candidates = &candidates;
    chunk.first = candidates.first() + first;
    chunk.count = count;
    std::ranges::fill(chunk.columns, 0);
    std::ranges::fill(chunk.squaredNorms, 0);
    std::ranges::fill(chunk.boundingNorms, 0);
    for (int c = 0; c < count; ++c) {
        const std::int16_t* row = candidates.row(first + c);
        for (int w = 0; w < candidates.words(); ++w)
            chunk.columns[static_cast<std::size_t>(w) * kCandidatesAChunk + c] = wordAt(row, w);
        chunk.squaredNorms[c] = candidates.squaredNorm(first + c);
        chunk.boundingNorms[c] = dotOf(row, row, 0, boundingWords(candidates.words()));
    }
}

struct QueryGroup {
    std::array<const std::int16_t*, kQueriesAtOnce> rows;
    std::array<std::int32_t, kQueriesAtOnce> squaredNorms;
    std::array<std::int32_t, kQueriesAtOnce> boundingNorms;
    int count;  // the rows beyond it repeat the last one
    LwcvNearest* nearest;
    std::array<std::int32_t, kQueriesAtOnce> limits{};  // squared steps beyond which nothing need be offered
};

std::int32_t squaredDistance(std::int32_t queryNorm, std::int32_t candidateNorm, std::int32_t dot) {
    return std::max(queryNorm + candidateNorm - 2 * dot, 0);
}

void offer(LwcvNearest& nearest, std::int32_t squared, int index) {
    nearest.offer(static_cast<float>(squared) * kPerSquaredStep, index);
}

// The squared distance in steps of `squared`, rounded up, or the largest where it is beyond every one.
std::int32_t stepsUpTo(float squared) {
    const double steps = static_cast<double>(squared) / kPerSquaredStep;
    return steps < std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(std::ceil(steps))
                                                            : std::numeric_limits<std::int32_t>::max();
}

// The squared distances in steps that can still enter, and more: those up to the last one's, or the query's limit.
std::int32_t mostThatMayEnter(const QueryGroup& queries, int q) {
    return std::min(stepsUpTo(queries.nearest[q].squaredDistances.back()), queries.limits[q]);
}

void offerChunkNarrow(const QueryGroup& queries, int words, const Chunk& chunk) {
    for (int c0 = 0; c0 < chunk.count; c0 += kCandidatesAtOnce) {
        std::int32_t dots[kQueriesAtOnce][kCandidatesAtOnce] = {};
        for (int q = 0; q < kQueriesAtOnce; ++q) {
            for (int c = 0; c < kCandidatesAtOnce; ++c) {
                for (int w = 0; w < words; ++w) {
                    const std::int32_t column = chunk.columns[static_cast<std::size_t>(w) * kCandidatesAChunk + c0 + c];
                    std::int16_t pair[2];
                    std::memcpy(pair, &column, sizeof pair);
                    dots[q][c] += queries.rows[q][2 * w] * pair[0] + queries.rows[q][2 * w + 1] * pair[1];
                }
            }
        }
        const int candidates = std::min(kCandidatesAtOnce, chunk.count - c0);
        for (int q = 0; q < queries.count; ++q) {
            for (int c = 0; c < candidates; ++c)
                offer(queries.nearest[q],
                      squaredDistance(queries.squaredNorms[q], chunk.squaredNorms[c0 + c], dots[q][c]),
                      chunk.first + c0 + c);
        }
    }
}

[[gnu::target("avx2")]] __m256i wideSquaredDistances(__m256i queryNorm, __m256i candidateNorms, __m256i dots) {
    const __m256i squared = _mm256_sub_epi32(_mm256_add_epi32(queryNorm, candidateNorms), _mm256_slli_epi32(dots, 1));
    return _mm256_max_epi32(squared, _mm256_setzero_si256());
}

// A bit for each lane that is not above `most`.
[[gnu::target("avx2")]] unsigned lanesUpTo(__m256i distances, __m256i most) {
    const __m256i above = _mm256_cmpgt_epi32(distances, most);
    return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(above))) & ((1U << kLanes) - 1);
}

// The squared distances of a group's candidates from a query, made of their dot products, and a bit for each of the
// `present` ones that is at most `most`. The distances are written out only where some candidate passes, which is
// seldom.
struct GroupDistances {
    __m256i low;
    __m256i high;
    unsigned passing;

    [[gnu::target("avx2")]] GroupDistances(const __m256i (&dots)[2], std::int32_t queryNorm,
                                           const std::int32_t* candidateNorms, std::int32_t most, unsigned present) {
        const __m256i query = _mm256_set1_epi32(queryNorm);
        const auto* norms = reinterpret_cast<const __m256i*>(candidateNorms);
        low = wideSquaredDistances(query, _mm256_loadu_si256(norms), dots[0]);
        high = wideSquaredDistances(query, _mm256_loadu_si256(norms + 1), dots[1]);
        const __m256i bound = _mm256_set1_epi32(most);
        passing = (lanesUpTo(low, bound) | lanesUpTo(high, bound) << kLanes) & present;
    }

    [[gnu::target("avx2")]] void writeTo(std::int32_t* distances) const {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(distances), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(distances + kLanes), high);
    }
};

// Of each query with the chunk's candidates from `c0` on, the dot products over the first `words`: those of the first
// eight candidates, then those of the next eight.
using GroupDots = __m256i[kQueriesAtOnce][2];

// Adds the products of words `from` to `to` to `sums`. Unrolled, the loop keeps the sums in the registers that it
// adds to, where otherwise each is moved to another every word.
[[gnu::target("avx2")]] void addDotsOfGroup(const QueryGroup& queries, const Chunk& chunk, int c0, int from, int to,
                                            GroupDots& sums) {
#pragma GCC unroll 8
    for (int w = from; w < to; ++w) {
        const std::int32_t* column = &chunk.columns[static_cast<std::size_t>(w) * kCandidatesAChunk + c0];
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + kLanes));
        for (int q = 0; q < kQueriesAtOnce; ++q) {
            const __m256i pair = _mm256_set1_epi32(wordAt(queries.rows[q], w));
            sums[q][0] = _mm256_add_epi32(sums[q][0], _mm256_madd_epi16(pair, low));
            sums[q][1] = _mm256_add_epi32(sums[q][1], _mm256_madd_epi16(pair, high));
        }
    }
}

[[gnu::target("avx2")]] void dotsOfGroup(const QueryGroup& queries, const Chunk& chunk, int c0, int words,
                                         GroupDots& sums) {
    for (auto& sum : sums)
        sum[0] = sum[1] = _mm256_setzero_si256();
    addDotsOfGroup(queries, chunk, c0, 0, words, sums);
}

// The dot product of the words from `firstWord` on.
[[gnu::target("avx2")]] std::int32_t wideDotOf(const std::int16_t* a, const std::int16_t* b, int firstWord, int words) {
    __m256i sum = _mm256_setzero_si256();
    int w = firstWord;
    for (; w + kLanes <= words; w += kLanes) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * w));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * w));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(x, y));
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half) + dotOf(a, b, w, words);
}

// Offers the candidates of a group whose dot products with the queries are whole, as the narrow path does.
[[gnu::target("avx2")]] void offerWholeGroup(const QueryGroup& queries, const Chunk& chunk, int c0,
                                             const GroupDots& sums, const std::int32_t (&most)[kQueriesAtOnce],
                                             unsigned present) {
    for (int q = 0; q < queries.count; ++q) {
        const GroupDistances group(sums[q], queries.squaredNorms[q], &chunk.squaredNorms[c0], most[q], present);
        if (group.passing == 0)
            continue;
        std::int32_t distances[kCandidatesAtOnce];
        group.writeTo(distances);
        for (unsigned passing = group.passing; passing != 0; passing &= passing - 1) {
            const int c = __builtin_ctz(passing);
            offer(queries.nearest[q], distances[c], chunk.first + c0 + c);
        }
    }
}

// Nearly every candidate is farther than the last that a query keeps, so the distances are tested at full width
// against it and only those that pass are offered, as they are without the test.
[[gnu::target("avx2")]] void offerChunkWhole(const QueryGroup& queries, int words, const Chunk& chunk) {
    for (int c0 = 0; c0 < chunk.count; c0 += kCandidatesAtOnce) {
        GroupDots sums;
        dotsOfGroup(queries, chunk, c0, words, sums);
        const unsigned present = (1U << std::min(kCandidatesAtOnce, chunk.count - c0)) - 1;
        std::int32_t most[kQueriesAtOnce];
        for (int q = 0; q < queries.count; ++q)
            most[q] = mostThatMayEnter(queries, q);
        offerWholeGroup(queries, chunk, c0, sums, most, present);
    }
}

// Nearly every candidate is farther than the last that a query keeps by its leading words already. Their part of the
// squared distance, the sum of their squared differences, is at most the whole one, so a pair whose part is above
// `most` is above it whole too: the parts are tested first, at full width, and only the pairs that pass are compared
// whole. Those that then pass are offered in their order, as they are without either test.
[[gnu::target("avx2")]] void offerChunkWide(const QueryGroup& queries, int words, const Chunk& chunk) {
    if (words < kBoundingWords) {
        offerChunkWhole(queries, words, chunk);
        return;
    }
    for (int c0 = 0; c0 < chunk.count; c0 += kCandidatesAtOnce) {
        GroupDots sums;
        dotsOfGroup(queries, chunk, c0, kBoundingWords, sums);
        const unsigned present = (1U << std::min(kCandidatesAtOnce, chunk.count - c0)) - 1;
        std::int32_t most[kQueriesAtOnce];
        std::uint64_t passing = 0;  // kCandidatesAtOnce bits for each query
        for (int q = 0; q < queries.count; ++q) {
            most[q] = mostThatMayEnter(queries, q);
            const unsigned bounded =
                GroupDistances(sums[q], queries.boundingNorms[q], &chunk.boundingNorms[c0], most[q], present).passing;
            passing |= static_cast<std::uint64_t>(bounded) << (q * kCandidatesAtOnce);
        }
        if (passing == 0)
            continue;
        if (std::popcount(passing) >= kPairsForWholeGroup) {
            addDotsOfGroup(queries, chunk, c0, kBoundingWords, words, sums);
            offerWholeGroup(queries, chunk, c0, sums, most, present);
            continue;
        }
        alignas(32) std::int32_t dots[kQueriesAtOnce][kCandidatesAtOnce];
        for (int q = 0; q < kQueriesAtOnce; ++q) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(dots[q]), sums[q][0]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(dots[q] + kLanes), sums[q][1]);
        }
        for (; passing != 0; passing &= passing - 1) {
            const int pair = std::countr_zero(passing);
            const int q = pair / kCandidatesAtOnce;
            const int c = pair % kCandidatesAtOnce;
            const std::int32_t dot = dots[q][c] + wideDotOf(queries.rows[q], chunk.row(c0 + c), kBoundingWords, words);
            const std::int32_t squared = squaredDistance(queries.squaredNorms[q], chunk.squaredNorms[c0 + c], dot);
            if (squared <= most[q])
                offer(queries.nearest[q], squared, chunk.first + c0 + c);
        }
    }
}

using ChunkOffer = void (*)(const QueryGroup&, int, const Chunk&);

void offerNearest(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                  std::span<LwcvNearest> nearest, std::span<const float> limits, ChunkOffer offerChunk) {
    QV_ASSERT(queries.words() == candidates.words());
    QV_ASSERT(nearest.size() >= static_cast<std::size_t>(queries.count()));
    QV_ASSERT(limits.empty() || limits.size() >= static_cast<std::size_t>(queries.count()));
    std::vector<std::int32_t> boundingNorms(static_cast<std::size_t>(queries.count()));
    for (int q = 0; q < queries.count(); ++q)
        boundingNorms[q] = dotOf(queries.row(q), queries.row(q), 0, boundingWords(queries.words()));
    Chunk chunk(candidates.words());
    for (int first = 0; first < candidates.count(); first += kCandidatesAChunk) {
        fill(chunk, candidates, first, std::min(kCandidatesAChunk, candidates.count() - first));
        for (int q0 = 0; q0 < queries.count(); q0 += kQueriesAtOnce) {
            QueryGroup group{{}, {}, {}, std::min(kQueriesAtOnce, queries.count() - q0), &nearest[q0]};
            for (int q = 0; q < kQueriesAtOnce; ++q) {
                const int place = q0 + std::min(q, group.count - 1);
                group.rows[q] = queries.row(place);
                group.squaredNorms[q] = queries.squaredNorm(place);
                group.boundingNorms[q] = boundingNorms[place];
                group.limits[q] = limits.empty() ? std::numeric_limits<std::int32_t>::max() : stepsUpTo(limits[place]);
            }
            offerChunk(group, queries.words(), chunk);
        }
    }
}

// The least squared distance in steps that, offered, is not below `squaredReach`; beyond every one that can be, the
// largest.
std::int32_t stepsReaching(float squaredReach) {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    if (! (squaredReach < static_cast<float>(kMost) * kPerSquaredStep))
        return kMost;
    if (squaredReach <= 0)
        return 0;
    auto steps = static_cast<std::int32_t>(std::ceil(static_cast<double>(squaredReach) / kPerSquaredStep));
    while (steps > 0 && static_cast<float>(steps - 1) * kPerSquaredStep >= squaredReach)
        --steps;
    while (static_cast<float>(steps) * kPerSquaredStep < squaredReach)
        ++steps;
    return steps;
}

// What a screen of a query group against a chunk needs beside the two: the squared norms of the leading words, and
// the rows, to compare a pair whole where its bound leaves it within reach.
struct Screen {
    const LwcvDescriptorSteps& candidates;
    int leadingWords;
    std::int32_t reaching;  // squared steps
    std::array<std::int32_t, kQueriesAtOnce> leadingNorms;
    std::vector<std::int32_t> chunkLeadingNorms;
    std::array<std::uint8_t*, kQueriesAtOnce> within;  // of each query, 1 once a candidate is found within reach

    // The pair of query `q` and the chunk's candidate `c`, whose leading words' dot product is `leadingDot`.
    void compareWhole(const QueryGroup& queries, const Chunk& chunk, int q, int c, std::int32_t leadingDot) const {
        const int row = chunk.first - candidates.first() + c;
        const std::int32_t dot =
            leadingDot + dotOf(queries.rows[q], candidates.row(row), leadingWords, candidates.words());
        if (squaredDistance(queries.squaredNorms[q], candidates.squaredNorm(row), dot) < reaching)
            *within[q] = 1;
    }
};

void screenChunkNarrow(const QueryGroup& queries, const Chunk& chunk, const Screen& screen) {
    for (int q = 0; q < queries.count; ++q) {
        for (int c = 0; c < chunk.count && ! *screen.within[q]; ++c) {
            const int row = chunk.first - screen.candidates.first() + c;
            const std::int32_t dot = dotOf(queries.rows[q], screen.candidates.row(row), 0, screen.leadingWords);
            if (squaredDistance(screen.leadingNorms[q], screen.chunkLeadingNorms[c], dot) < screen.reaching)
                screen.compareWhole(queries, chunk, q, c, dot);
        }
    }
}

// Nearly every pair's bound already lies beyond reach, so the bounds are made at full width and only the pairs that
// they leave are compared whole, one at a time.
[[gnu::target("avx2")]] void screenChunkWide(const QueryGroup& queries, const Chunk& chunk, const Screen& screen) {
    for (int c0 = 0; c0 < chunk.count; c0 += kCandidatesAtOnce) {
        GroupDots sums;
        dotsOfGroup(queries, chunk, c0, screen.leadingWords, sums);
        const unsigned present = (1U << std::min(kCandidatesAtOnce, chunk.count - c0)) - 1;
        for (int q = 0; q < queries.count; ++q) {
            if (*screen.within[q])
                continue;
            unsigned passing = GroupDistances(sums[q], screen.leadingNorms[q], &screen.chunkLeadingNorms[c0],
                                              screen.reaching - 1, present)
                                   .passing;
            if (passing == 0)
                continue;
            alignas(32) std::int32_t dots[kCandidatesAtOnce];
            _mm256_store_si256(reinterpret_cast<__m256i*>(dots), sums[q][0]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(dots + kLanes), sums[q][1]);
            for (; passing != 0 && ! *screen.within[q]; passing &= passing - 1) {
                const int c = __builtin_ctz(passing);
                screen.compareWhole(queries, chunk, q, c0 + c, dots[c]);
            }
        }
    }
}

using ChunkScreen = void (*)(const QueryGroup&, const Chunk&, const Screen&);

std::vector<bool> withinReach(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                              float squaredReach, int screeningWords, ChunkScreen screenChunk) {
    QV_ASSERT(queries.words() == candidates.words());
    QV_ASSERT(screeningWords >= 0 && screeningWords <= queries.words());
    const auto leadingNorm = [&](const std::int16_t* row) { return dotOf(row, row, 0, screeningWords); };
    std::vector<std::uint8_t> within(static_cast<std::size_t>(queries.count()), 0);
    Chunk chunk(candidates.words());
    Screen screen{
        candidates, screeningWords, stepsReaching(squaredReach), {}, std::vector<std::int32_t>(kCandidatesAChunk), {}};
    for (int first = 0; first < candidates.count(); first += kCandidatesAChunk) {
        fill(chunk, candidates, first, std::min(kCandidatesAChunk, candidates.count() - first));
        std::ranges::fill(screen.chunkLeadingNorms, 0);
        for (int c = 0; c < chunk.count; ++c)
            screen.chunkLeadingNorms[c] = leadingNorm(candidates.row(first + c));
        for (int q0 = 0; q0 < queries.count(); q0 += kQueriesAtOnce) {
            QueryGroup group{{}, {}, {}, std::min(kQueriesAtOnce, queries.count() - q0), nullptr};
            for (int q = 0; q < kQueriesAtOnce; ++q) {
                const int place = q0 + std::min(q, group.count - 1);
                group.rows[q] = queries.row(place);
                group.squaredNorms[q] = queries.squaredNorm(place);
                screen.leadingNorms[q] = leadingNorm(group.rows[q]);
                screen.within[q] = &within[place];
            }
            screenChunk(group, chunk, screen);
        }
    }
    return {within.begin(), within.end()};
}

}  // namespace

LwcvDescriptorSteps::LwcvDescriptorSteps(const cv::Mat& descriptors, cv::Range rows, std::span<const int> order)
    : first_(rows.start), words_((descriptors.cols + 1) / 2) {
    QV_ASSERT(descriptors.type() == CV_32F && rows.start >= 0 && rows.end <= descriptors.rows);
    QV_ASSERT(order.empty() || static_cast<int>(order.size()) == descriptors.cols);
    elements_.assign(static_cast<std::size_t>(rows.size()) * words_ * 2, 0);
    for (int i = 0; i < rows.size(); ++i) {
        const float* source = descriptors.ptr<float>(rows.start + i);
        std::int16_t* steps = &elements_[static_cast<std::size_t>(i) * words_ * 2];
        std::int64_t squared = 0;
        for (int d = 0; d < descriptors.cols; ++d) {
            const float element = source[order.empty() ? d : order[d]];
            steps[d] = static_cast<std::int16_t>(std::lrint(std::clamp(element, -1.0F, 1.0F) * kSteps));
            squared += steps[d] * steps[d];
        }
        QV_ASSERT(squared <= kMostSquaredNorm * kSteps * kSteps);
        squaredNorms_.push_back(static_cast<std::int32_t>(squared));
    }
}

LwcvDescriptorSteps LwcvDescriptorSteps::picked(std::span<const int> places) const {
    LwcvDescriptorSteps rows;
    rows.words_ = words_;
    const auto length = static_cast<std::ptrdiff_t>(words_) * 2;
    for (const int place : places) {
        QV_ASSERT(place >= 0 && place < count());
        rows.elements_.insert(rows.elements_.end(), row(place), row(place) + length);
        rows.squaredNorms_.push_back(squaredNorms_[place]);
    }
    return rows;
}

void lwcvOfferNearest(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                      std::span<LwcvNearest> nearest, std::span<const float> limits) {
    offerNearest(queries, candidates, nearest, limits, lwHasWideVectors() ? offerChunkWide : offerChunkNarrow);
}

void lwcvOfferNearestNarrowly(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                              std::span<LwcvNearest> nearest) {
    offerNearest(queries, candidates, nearest, {}, offerChunkNarrow);
}

std::vector<bool> lwcvWithinReach(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                                  float squaredReach, int screeningWords) {
    return withinReach(queries, candidates, squaredReach, screeningWords,
                       lwHasWideVectors() ? screenChunkWide : screenChunkNarrow);
}

std::vector<bool> lwcvWithinReachNarrowly(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                                          float squaredReach, int screeningWords) {
    return withinReach(queries, candidates, squaredReach, screeningWords, screenChunkNarrow);
}
