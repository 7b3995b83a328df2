#include "service/wire/model_paper_rules.h"

#include <algorithm>

#include "foundation/format.h"
#include "service/wire/rect_text.h"
#include "service/wire/reply.h"

namespace {

// Pixels of the joined page image, 100 to the inch. Six A3 pages side by side measure 9924 by 1169.
constexpr int kMaxCoordinate = 20'000;
constexpr int kMaxJoinedArea = 40'000'000;

constexpr size_t kMaxMatchedPages = 2;

}  // namespace

bool qvHasSaneCoordinates(const cv::Rect& rect) {
    const auto isPlausible = [](int value) { return value >= -kMaxCoordinate && value <= kMaxCoordinate; };
    return std::ranges::all_of(std::initializer_list<int>{rect.x, rect.y, rect.width, rect.height}, isPlausible);
}

void qvRequireUsablePages(const QvPaperInfo& paper) {
    const size_t count = paper.pagePos.size();
    const bool matched = paper.locateMethod == QV_LOCATE_BY_MATCHING;
    qvRequirePayload(count > 0 && (! matched || count <= kMaxMatchedPages),
                     qvFormatWstring(L"页面数量%d，太多或太少", count));

    cv::Rect joined(0, 0, 1, 1);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring fault = qvFormatWstring(L"第%d页的页面大小不正确", i);
        qvRequirePayload(qvRectInside(paper.pagePos[i], {0, 0, kMaxCoordinate, kMaxCoordinate}), fault);
        joined |= paper.pagePos[i];
        qvRequirePayload(joined.area() <= kMaxJoinedArea, fault);
    }
}

void qvRequireUsableQuestion(const QvQuestionInfo& question) {
    const bool countFits = question.type == QV_QUESTION_SUBJECTIVE ? ! question.pos.empty() : question.pos.size() == 1;
    qvRequirePayload(countFits && std::ranges::all_of(question.pos, qvHasSaneCoordinates) &&
                         std::ranges::all_of(question.itemPos, qvHasSaneCoordinates),
                     qvFormatWstring(L"第%d题 位置为空或不正确", question.autoNo));
}

QvRoomSeatInfo qvModelRoomSeat(const cv::Rect& area) {
    QvRoomSeatInfo block;
    block.pos = area;
    block.classNumber = block.seatNumber = L"99";
    block.locationDoubt = block.classUnsure = block.seatUnsure = false;
    block.locationQuality = block.classConfidence = block.seatConfidence = 1.0;
    return block;
}

QvCodeResult qvModelStudentCode(const cv::Rect& area) {
    QvCodeResult code;
    code.area = area;
    code.text = L"9999";
    return code;
}
