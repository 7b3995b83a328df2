#include "e2e/pupil_sheets.h"

#include <opencv2/imgcodecs.hpp>

#include <cmath>

#include "ocr/test_paper_discern.h"
#include "support/readings.h"

namespace {

const sheets::Design kDesign{.sections = {{sheets::Kind::ChoiceRows, 8}}};

// The row of the scan that lies between the pupil's number and the first question.
int seamOf(const QvPaperInfo& truth) {
    cv::Rect identity;
    qvStudentIdRect(truth.studentId, identity);
    return truth.pages[0].position.boundingRect().y + (identity.br().y + truth.questions[0].pos[0].y) / 2;
}

}  // namespace

PupilSheets::Scan PupilSheets::next() {
    // Goes through all pairs, and needs another printed sheet only when those at hand are used up.
    const auto newest = static_cast<unsigned>(std::sqrt(count_));
    const unsigned turn = count_++ - newest * newest;
    const sheets::Sheet& top = printed(turn % 2 ? turn / 2 : newest);
    const sheets::Sheet& bottom = printed(turn % 2 ? newest : turn / 2);

    const cv::Mat image = bottom.image.clone();
    const cv::Range aboveSeam(0, seamOf(top.truth));
    top.image.rowRange(aboveSeam).copyTo(image.rowRange(aboveSeam));
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", image, jpeg);
    return {{jpeg.begin(), jpeg.end()},
            readingOf({.studentId = top.truth.studentId, .questions = bottom.truth.questions})};
}

std::wstring PupilSheets::readingOfJoined(const std::string& jpeg) {
    const QvPaperInfo& model = printed(0).truth;
    QvPaperInfo paper{.pages = model.pages, .pagePos = model.pagePos};
    const cv::Mat joined = cv::imdecode(std::vector<uchar>(jpeg.begin(), jpeg.end()), cv::IMREAD_COLOR);
    qvDiscernPaperInfo(paper, joined, {}, kDesign.mode(), &model);
    return readingOf(paper);
}

const sheets::Sheet& PupilSheets::printed(unsigned seed) {
    if (! printed_.contains(seed)) {
        sheets::Answers answers = sheets::randomAnswers(kDesign, seed);
        answers.sloppy = false;
        printed_[seed] = sheets::make(kDesign, answers);
    }
    return printed_.at(seed);
}
