#include "ocr/identity/student_room_seat.h"

#include <algorithm>

#include "ocr/grids/box_grid.h"
#include "ocr/grids/box_leeway.h"
#include "ocr/grids/rects.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
// Where the vertical block is on a sheet without a model.
constexpr QvBoxLeeway kUsualX{{0, 100, 30, 0}, {25, 155, 70, 0}, {25, 55, 40, 0}};
constexpr QvBoxLeeway kUsualY{{0, 220, 70, 0}, {485, 835, 620, 0}, {485, 615, 550, 0}};
// Around the model's block.
constexpr QvBoxLeeway kKnownX{{-10, 10, 0, -0.5}, {-10, 10, 0, -0.5}, {-5, 5, 0, -1.0}};
constexpr QvBoxLeeway kKnownY{{-10, 10, 0, -0.5}, {-10, 10, 0, -0.5}, {-20, 20, 0, -1.0}};

constexpr int kFrameMargin = 2;  // from the middle of the frame's line to the paper outside it
const cv::Rect kMaxShiftFromModel(15, 15, 15, 15);

// Grey levels that the frame must show, when its place is known and when it is not.
constexpr double kMinKnownContrast = 20;
constexpr double kMinUsualContrast = 80;
constexpr double kMinReadingScore = 0.01;

struct Frame {
    cv::Rect box;
    double contrast = 0;  // of the weaker pair of sides; 0 when no frame was found
};

Frame findFrame(const cv::Mat& gray, const QvBlocksSearchParam& ranges) {
    QvBlocksParam found;
    if (! qvFindBoxGrid(found, gray, ranges, QV_LINE_FILTER_WIDE))
        return {};
    return {qvGrowRect({found.x.start, found.y.start, found.x.length(), found.y.length()}, kFrameMargin),
            std::min(found.x.score, found.y.score)};
}

Frame findFrameNear(const cv::Mat& gray, const cv::Rect& rect, const QvBoxLeeway& x, const QvBoxLeeway& y) {
    if (! qvIsPlausibleRect(rect))
        return {};
    return findFrame(gray, {x.around(rect.x, rect.width), y.around(rect.y, rect.height)});
}

bool readBest(QvRoomSeatInfo& info, const cv::Mat& gray, const std::vector<cv::Rect>& candidates,
              double (*read)(const cv::Mat&, QvRoomSeatInfo&)) {
    double best = 0;
    for (const cv::Rect& candidate : candidates) {
        QvRoomSeatInfo reading;
        reading.pos = candidate;
        const double score = qvRectInside(candidate, gray.size()) ? read(gray(candidate), reading) : 0;
        if (score > best) {
            best = score;
            info = std::move(reading);
        }
    }
    if (best < kMinReadingScore)
        info = {};
    return best >= kMinReadingScore;
}

}  // namespace

bool qvRoomSeatDiscernH(QvRoomSeatInfo& info, const cv::Mat& gray, const std::vector<cv::Rect>& candidates) {
    return readBest(info, gray, candidates, qvRoomSeatReadH);
}

bool qvRoomSeatDiscernV(QvRoomSeatInfo& info, const cv::Mat& gray, const std::vector<cv::Rect>& candidates,
                        const QvPaperInfo* model) {
    std::vector<cv::Rect> likely = candidates;
    if (model && model->studentId.type == QV_STUDENT_ID_ROOM_SEAT_V) {
        std::erase_if(likely, [&](const cv::Rect& candidate) {
            return ! qvIsSimilarRect(candidate, model->studentId.roomSeatV.pos, kMaxShiftFromModel);
        });
    }
    return readBest(info, gray, likely, qvRoomSeatReadV);
}

bool qvRoomSeatLocateV(cv::Rect& rect, const cv::Mat& gray, const QvPaperInfo* model) {
    const bool known = model && (model->studentId.type & QV_STUDENT_ID_ROOM_SEAT_V) != 0;
    const Frame frame = known ? findFrameNear(gray, model->studentId.roomSeatV.pos, kKnownX, kKnownY)
                              : findFrame(gray, {kUsualX.around(0, 0), kUsualY.around(0, 0)});
    if (frame.contrast <= (known ? kMinKnownContrast : kMinUsualContrast))
        return false;
    rect = frame.box;
    return true;
}

bool qvRoomSeatDiscernInRect(QvStudentIdInfo& studentId, const cv::Mat& gray, const cv::Rect& rect) {
    const auto [box, contrast] = findFrameNear(gray, rect, kQvDrawnFrameLeeway, kQvDrawnFrameLeeway);
    if (contrast < kMinKnownContrast || ! qvRectInside(box, gray.size()))
        return false;
    const bool vertical = box.width < box.height;
    QvRoomSeatInfo& block = vertical ? studentId.roomSeatV : studentId.roomSeatH;
    if ((vertical ? qvRoomSeatReadV : qvRoomSeatReadH)(gray(box), block) <= 0)
        return false;
    block.pos = box;
    studentId.type = vertical ? QV_STUDENT_ID_ROOM_SEAT_V : QV_STUDENT_ID_ROOM_SEAT_H;
    return true;
}
