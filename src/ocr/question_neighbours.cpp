#include "ocr/question_neighbours.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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

}  // namespace

std::vector<QvShiftLimit> qvShiftLimits(const std::vector<QvQuestionInfo>& modelQuestions) {
    std::vector<cv::Rect> bounds;
    for (const QvQuestionInfo& question : modelQuestions)
        bounds.push_back(qvIsChoice(question.type) ? optionsBounds(question) : cv::Rect());
    std::vector<QvShiftLimit> limits;
    for (std::size_t i = 0; i < modelQuestions.size(); ++i) {
        int across = INT_MAX;
        int down = INT_MAX;
        optionPitches(modelQuestions[i], across, down);
        const cv::Rect& a = bounds[i];
        for (std::size_t j = 0; j < bounds.size() && ! a.empty(); ++j) {
            const cv::Rect& b = bounds[j];
            if (j == i || b.empty())
                continue;
            if (overlap(a.x, a.width, b.x, b.width) > 0 && b.y != a.y)
                down = std::min(down, std::abs(b.y - a.y));
            if (overlap(a.y, a.height, b.y, b.height) > 0 && b.x != a.x)
                across = std::min(across, std::abs(b.x - a.x));
        }
        limits.push_back({limitOf(across), limitOf(down)});
    }
    return limits;
}

bool qvStaysWithin(const QvQuestionInfo& placed, const QvQuestionInfo& model, const QvShiftLimit& limit) {
    if (placed.itemPos.empty() || model.itemPos.empty())
        return true;
    const cv::Point shift = placed.itemPos.front().tl() - model.itemPos.front().tl();
    return std::abs(shift.x) <= limit.across && std::abs(shift.y) <= limit.down;
}
