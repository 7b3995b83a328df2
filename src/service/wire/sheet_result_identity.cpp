#include "ocr/grids/rects.h"
#include "service/wire/identity_area.h"
#include "service/wire/rect_text.h"
#include "service/wire/sheet_result_format.h"

namespace {

// Sizes are pixels of the stored image. With no identity located, the marker is shown the page's binding edge.
constexpr int kBindingEdgeWidth = 180;
constexpr int kBindingEdgeHeight = 1200;
constexpr int kNeighbourhoodMargin = 300;

// The crop of a vertical class/seat block takes in the name written beside it. Fractions of the block's size.
constexpr double kBlockCropLeft = 0.25;
constexpr double kBlockCropTop = 0.08;
constexpr double kBlockCropWidth = 1.5;
constexpr double kBlockCropHeight = 1.8;

enum FullType : int { kStudentNumber = 0, kNumberQrCode = 1, kClassAndSeat = 2, kRegionalCode = 3 };

struct GridKeys {
    const char* text;
    const char* doubt;
    const char* picture;
};

constexpr GridKeys kTracedClassKeys{"classNo", "classIsDoubt", "classBase64"};
constexpr GridKeys kTracedSeatKeys{"studNo", "studIsDoubt", "studBase64"};
constexpr GridKeys kTracelessClassKeys{"bigNo", "bigDoubt", "bigUrl"};
constexpr GridKeys kTracelessSeatKeys{"smallNo", "smallDoubt", "smallUrl"};

// Unlike operator&, keeps the negative size of rectangles that do not meet.
cv::Rect intersection(const cv::Rect& a, const cv::Rect& b) {
    cv::Rect common;
    qvIntersectRect(a, b, common);
    return common;
}

cv::Rect widenedBlock(const cv::Rect& block) {
    return {block.x - cvRound(kBlockCropLeft * block.width), block.y - cvRound(kBlockCropTop * block.height),
            cvRound(kBlockCropWidth * block.width), cvRound(kBlockCropHeight * block.height)};
}

std::string gridPictureUrl(const QvPaperInfo& paper, const QvSheetImage& image) {
    const auto turnedCrop = [&](const cv::Rect& rect) {
        return qvOssCropUrl(image.url, intersection(rect, paper.pagePos.front()), image.bound, kQuarterTurn);
    };
    const std::optional<cv::Rect> area = qvIdentityArea(paper.studentId);
    if (! area)
        return turnedCrop({0, 0, kBindingEdgeWidth, kBindingEdgeHeight});
    if (paper.studentId.type == QV_STUDENT_ID_ROOM_SEAT_V)
        return turnedCrop(widenedBlock(*area));
    return qvOssCropUrl(image.url, *area, image.bound, 0);
}

void addExamNumber(QvForm& form, const std::wstring& number, bool doubtful, FullType fullType) {
    form.add("examNo", number).add("examNoDoubt", doubtful ? 1 : 0).add("fullType", fullType);
}

void addCodeForm(QvForm& form, const QvStudentIdInfo& id, const QvSheetImage& image) {
    form.add("codeType", QV_IDENTITY_FORM_CODE).add("qrContent", id.code.text);
    form.add("qrCodePath", qvOssCropUrl(image.url, id.code.area, image.bound, qvCodeRotation(id)));
    addExamNumber(form, id.code.text, id.code.text.empty(),
                  id.type == QV_STUDENT_ID_QR_CODE ? kNumberQrCode : kRegionalCode);
}

void addGridForm(QvForm& form, bool traced, const QvPaperInfo& paper, const QvSheetImage& image) {
    const QvStudentIdInfo& id = paper.studentId;
    const QvRoomSeatInfo& block = id.type == QV_STUDENT_ID_ROOM_SEAT_H ? id.roomSeatH : id.roomSeatV;
    const bool doubtful = qvStudentIdIsDoubtful(id);
    const std::string picture = gridPictureUrl(paper, image);
    const auto addPart = [&](const GridKeys& keys, const std::wstring& text) {
        form.add(keys.text, text).add(keys.doubt, qvDoubtText(doubtful)).add(keys.picture, picture);
    };

    form.add("codeType", QV_IDENTITY_FORM_GRID);
    addPart(traced ? kTracedClassKeys : kTracelessClassKeys, block.classNumber);
    addPart(traced ? kTracedSeatKeys : kTracelessSeatKeys, block.seatNumber);
    if ((id.type & QV_STUDENT_ID_ANY_ROOM_SEAT) != 0) {
        addExamNumber(form, L"", doubtful, kClassAndSeat);
    } else {
        const std::wstring number = qvStudentIdText(id);
        addExamNumber(form, number.empty() ? L"?" : number, doubtful, kStudentNumber);
    }
}

// Any code bit at all picks the code's area, even in a set of kinds that names no single one.
cv::Rect neighbourhoodCentre(const QvStudentIdInfo& id) {
    constexpr int kAnyCode = QV_STUDENT_ID_ANY_QR_CODE | QV_STUDENT_ID_BAR_CODE;
    cv::Rect area;
    if ((id.type & kAnyCode) != 0)
        area = id.code.area;
    else
        qvStudentIdRect(id, area);
    return area;
}

// The identity and its surroundings, on the page that holds most of them.
cv::Rect neighbourhood(const QvPaperInfo& paper) {
    const cv::Point margin(kNeighbourhoodMargin, kNeighbourhoodMargin);
    const cv::Rect grown = neighbourhoodCentre(paper.studentId) - margin + cv::Size(2 * margin);
    cv::Rect largest;
    for (const cv::Rect& page : paper.pagePos) {
        if ((grown & page).area() > largest.area())
            largest = grown & page;
    }
    return largest.empty() ? grown : largest;
}

}  // namespace

void qvAddSheetIdentity(QvForm& form, const QvExamInfo& exam, const QvPaperInfo& paper, const QvSheetImage& image) {
    if (qvIsSentAsCode(paper.studentId, exam))
        addCodeForm(form, paper.studentId, image);
    else
        addGridForm(form, exam.markingMode == QV_MARKING_MODE_TRACED, paper, image);
    form.add("studentInfoUrl", qvOssCropUrl(image.url, neighbourhood(paper), image.bound, 0));
}
