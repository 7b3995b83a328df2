#include "ocr/question_neighbours.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "ocr/grids/axis.h"

namespace {

// A quarter of the pitch keeps well clear of the neighbour, who lies a whole pitch away; a grid found nearer than
// this to where it should be is never taken for doubtful, whatever the pitch.
constexpr int kShareOfPitch = 4;
constexpr int kLeastLimit = 3;

cv::Rect optionsBounds(const QvQuestionInfo& question) {
    cv::Rect bounds;
    for (const cv::Rect& item : question.itemPos)
        bounds |= item;
    return bounds;
}

// Along one axis: the nearest of the other starts of things that overlap on the other axis.
int overlap(int aStart, int aLength, int bStart, int bLength) {
    return std::min(aStart + aLength, bStart + bLength) - std::max(aStart, bStart);
}

int limitOf(int pitch) {
    return pitch == INT_MAX ? INT_MAX : std::max(pitch / kShareOfPitch, kLeastLimit);
}

// Between the options of one question, along each axis.
void optionPitches(const QvQuestionInfo& question, int& across, int& down) {
    for (std::size_t i = 1; i < question.itemPos.size(); ++i) {
        const cv::Point step = question.itemPos[i].tl() - question.itemPos[i - 1].tl();
        if (step.x != 0)
            across = std::min(across, std::abs(step.x));
        if (step.y != 0)
            down = std::min(down, std::abs(step.y));
    }
}

// Lowers the pitch of each of the bounds along `axis` to how far along it the nearest other start of those that overlap
// it across the axis lies. Taken in the order of their starts, those further off than the nearest found so far are
// not looked at.
void lowerToNeighbours(const std::vector<cv::Rect>& bounds, QvAxis axis, std::vector<int>& pitches) {
    const auto start = [&](std::size_t i) { return axis == QvAxis::X ? bounds[i].x : bounds[i].y; };
    const auto overlapAcross = [&](const cv::Rect& a, const cv::Rect& b) {
        return axis == QvAxis::X ? overlap(a.y, a.height, b.y, b.height) : overlap(a.x, a.width, b.x, b.width);
    };
    std::vector<std::size_t> sorted;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (! bounds[i].empty())
            sorted.push_back(i);
    }
    std::ranges::sort(sorted, {}, start);
    for (std::size_t place = 0; place < sorted.size(); ++place) {
        const std::size_t i = sorted[place];
        const auto nearer = [&](std::size_t other) {
            const int distance = std::abs(start(other) - start(i));
            if (distance >= pitches[i])
                return false;
            if (distance != 0 && overlapAcross(bounds[i], bounds[other]) > 0)
                pitches[i] = distance;
            return true;
        };
        std::size_t next = place + 1;
        while (next < sorted.size() && nearer(sorted[next]))
            ++next;
        std::size_t before = place;
        while (before > 0 && nearer(sorted[before - 1]))
            --before;
    }
}

}  // namespace

std::vector<QvShiftLimit> qvShiftLimits(const std::vector<QvQuestionInfo>& modelQuestions) {
    std::vector<cv::Rect> bounds;
    for (const QvQuestionInfo& question : modelQuestions)
        bounds.push_back(qvIsChoice(question.type) ? optionsBounds(question) : cv::Rect());
    std::vector<int> across(modelQuestions.size(), INT_MAX);
    std::vector<int> down(modelQuestions.size(), INT_MAX);
    for (std::size_t i = 0; i < modelQuestions.size(); ++i)
        optionPitches(modelQuestions[i], across[i], down[i]);
    lowerToNeighbours(bounds, QvAxis::X, across);
    lowerToNeighbours(bounds, QvAxis::Y, down);
    std::vector<QvShiftLimit> limits;
    for (std::size_t i = 0; i < modelQuestions.size(); ++i)
        limits.push_back({limitOf(across[i]), limitOf(down[i])});
    return limits;
}

bool qvStaysWithin(const QvQuestionInfo& placed, const QvQuestionInfo& model, const QvShiftLimit& limit) {
    if (placed.itemPos.empty() || model.itemPos.empty())
        return true;
    const cv::Point shift = placed.itemPos.front().tl() - model.itemPos.front().tl();
    return std::abs(shift.x) <= limit.across && std::abs(shift.y) <= limit.down;
}
