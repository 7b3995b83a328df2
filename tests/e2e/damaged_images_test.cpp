// Damaged scans of sheets of every design go through the driver on every road. Each must end in a status.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/damage.h"
#include "e2e/soak_size.h"
#include "foundation/text.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/test_paper_discern.h"
#include "ocr/trained/trained_readers.h"
#include "service/wire/sheet_result_format.h"
#include "sheets/sheets.h"
#include "support/temp_folder.h"

namespace {

// The alarm ends the process. Even under sanitizers on a busy machine, a sheet takes a fraction of this.
constexpr unsigned kHangSeconds = 240;

constexpr int kDesignsPerMatchedOne = 4;
constexpr int kMarkingModes = QV_MARKING_MODE_ERROR_REGISTRY_FORM + 1;

sheets::Design designFor(int seed) {
    sheets::Design design = sheets::randomDesign(seed);
    design.locatingMarks = seed % kDesignsPerMatchedOne != 1 || design.pages() > 2;
    return design;
}

QvPaperInfo modelOf(const sheets::Design& design) {
    sheets::Sheet blank = sheets::makeJoined(design);
    if (! design.locatingMarks) {
        std::vector<cv::Mat> pages;
        for (const cv::Rect& page : blank.truth.pagePos)
            pages.push_back(blank.image(page).clone());
        EXPECT_TRUE(qvPageMatcherMakeModelPages(blank.truth.modelPages, pages));
    }
    return blank.truth;
}

class DamagedImages : public TrainedReaders, public testing::WithParamInterface<int> {
protected:
    void TearDown() override { alarm(0); }

    // Half are read as the design means them to be; the rest in any mode, with or without the model paper.
    QV_TASK_STATE read(const cv::Mat& image) {
        const bool asMeant = random(2) == 0;
        const QvExamInfo exam{.markingMode = asMeant ? design.mode() : QV_MARKING_MODE(random(kMarkingModes))};
        const QvDiscernParams params{
            .scoreBoxType = design.doubleScoreBoxes ? QV_SCORE_BOX_DOUBLE : QV_SCORE_BOX_SINGLE,
            .studentNumberLen = design.identityDigits,
            .anchorThreshold = QV_ANCHOR_THRESHOLD(random(QV_ANCHOR_LOOSE + 1))};
        const bool withModel = asMeant || random(2) == 0;
        const bool useModel = asMeant || random(2) == 0;
        QvPaperInfo paper;
        cv::Mat joined;
        if (! withModel)
            qvPreDiscernPaperNumberQrCode(paper.paperNumber, image, params);
        const QV_TASK_STATE state =
            qvDiscernPaper(image, joined, paper, params, exam.markingMode, withModel ? &model : nullptr, useModel);
        if (state == QV_TASK_STATE_SUCCESS)
            qvSheetResultRequest({}, exam, paper, "url");
        return state;
    }

    const sheets::Design design = designFor(GetParam());
    const QvPaperInfo model = modelOf(design);
    cv::RNG random{0x9E3779B97F4A7C15 * (GetParam() + 1)};
};

TEST_P(DamagedImages, EndInAStatus) {
    sheets::Scanner scanner = sheets::randomScanner(GetParam());
    scanner.dpi = std::min(scanner.dpi, soakSize(100, 200));
    const cv::Mat scan = sheets::make(design, sheets::randomAnswers(design, GetParam()), scanner).image;
    const TempFolder folder;
    std::map<QV_TASK_STATE, int> outcomes;
    for (int number = 0; number < soakSize(8, 20); ++number) {
        alarm(kHangSeconds);
        const QV_TASK_STATE state = read(qvLoadScan(folder.write(L"scan", damagedFile(scan, random))));
        // This is how the driver reports an exception that it caught.
        EXPECT_NE(state, QV_TASK_STATE_RECOGNITION_ERROR) << "image " << number;
        ++outcomes[state];
    }
    for (const auto& [state, count] : outcomes)
        std::cout << "outcome " << count << ' ' << lwWstringToUtf8(qvTaskStateText(state)) << '\n';
}

INSTANTIATE_TEST_SUITE_P(Designs, DamagedImages, testing::Range(0, soakSize(3, 100)));

}  // namespace
