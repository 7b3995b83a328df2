// Whether a sheet's questions stand on the model's print, where a 1-bit scan kept only part of it.
#include "ocr/model_print_check.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <vector>

namespace {

// Pixels of the joined page, 100 to the inch.
constexpr int kOption = 16;
constexpr int kRows = 12;
constexpr int kPaper = 250;
constexpr int kPrint = 110;

// A column of questions of four rings, each option `pitch` after the one before.
std::vector<QvQuestionInfo> grid(int pitch) {
    constexpr int kRowPitch = 24;
    std::vector<QvQuestionInfo> questions(kRows);
    for (int row = 0; row < kRows; ++row) {
        QvQuestionInfo& question = questions[row];
        for (int option = 0; option < 4; ++option)
            question.itemPos.emplace_back(40 + option * pitch, 30 + row * kRowPitch, kOption, kOption);
        cv::Rect bounds;
        for (const cv::Rect& item : question.itemPos)
            bounds |= item;
        question.pos = {bounds};
    }
    return questions;
}

cv::Mat printed(const std::vector<QvQuestionInfo>& questions) {
    cv::Mat page(cv::Size(260, 340), CV_8UC1, cv::Scalar(kPaper));
    for (const QvQuestionInfo& question : questions) {
        for (const cv::Rect& item : question.itemPos) {
            const cv::Point2f centre = (cv::Point2f(item.tl()) + cv::Point2f(item.br())) / 2;
            cv::circle(page, centre, kOption / 2 - 1, cv::Scalar(kPrint), 1, cv::LINE_AA);
        }
    }
    return page;
}

QvPaperInfo modelOf(const cv::Mat& page, const std::vector<QvQuestionInfo>& questions) {
    QvPaperInfo model;
    model.pagePos = {cv::Rect({}, page.size())};
    model.modelPages.pageGrayImgs = {page};
    model.questions = questions;
    return model;
}

// A 1-bit mode set light: black only where the print is darkest, its lines broken into dashes of `dash` pixels.
cv::Mat scannedLight(const cv::Mat& page, int dash) {
    cv::Mat scan;
    cv::threshold(page, scan, (kPrint + kPaper) / 2, UCHAR_MAX, cv::THRESH_BINARY);
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < scan.cols; ++x) {
            if ((x / dash + y / dash) % 2 == 0)
                scan.at<uchar>(y, x) = UCHAR_MAX;
        }
    }
    return scan;
}

double shareOnPrint(const cv::Mat& sheet, const std::vector<QvQuestionInfo>& onSheet, const QvPaperInfo& model,
                    QvScanKind kind) {
    std::vector<QvQuestionInfo> located = model.questions;
    for (std::size_t i = 0; i < located.size(); ++i)
        located[i].itemPos = onSheet[i].itemPos;
    return qvDoubtQuestionsOffModelPrint(located, model.questions, sheet, model, {kind}).value_or(-1);
}

// Print kept only at every other pixel, as a light 1-bit scan of grainy paper keeps it, is still the form's own; the
// same taken for a grey scan is not, and a grid of another pitch broken up so is not either.
TEST(ModelPrintCheck, ALightOneBitScansBrokenPrintShowsTheModelsAndAnotherGridsDoesNot) {
    constexpr double kFormsOwn = 0.7;  // of the questions on the model's print, below which a page is another form's
    const std::vector<QvQuestionInfo> own = grid(24);
    const QvPaperInfo model = modelOf(printed(own), own);
    const cv::Mat sheet = scannedLight(printed(own), 1);
    EXPECT_GE(shareOnPrint(sheet, own, model, QvScanKind::Bilevel), kFormsOwn);
    EXPECT_LT(shareOnPrint(sheet, own, model, QvScanKind::Grey), kFormsOwn);

    const std::vector<QvQuestionInfo> other = grid(30);
    for (const int dash : {1, 2}) {
        SCOPED_TRACE(dash);
        EXPECT_GE(shareOnPrint(scannedLight(printed(own), dash), own, model, QvScanKind::Bilevel), kFormsOwn);
        EXPECT_LT(shareOnPrint(scannedLight(printed(other), dash), other, model, QvScanKind::Bilevel), kFormsOwn);
    }
}

// A 1-bit scan of the page that lost a `share` of its print at random, as a light mode does to thin lines.
cv::Mat droppedOut(const cv::Mat& page, double share, unsigned seed) {
    cv::Mat scan;
    cv::threshold(page, scan, (kPrint + kPaper) / 2, UCHAR_MAX, cv::THRESH_BINARY);
    cv::RNG rng(seed);
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < scan.cols; ++x) {
            if (rng.uniform(0.0, 1.0) < share)
                scan.at<uchar>(y, x) = UCHAR_MAX;
        }
    }
    return scan;
}

// A model framed on a light 1-bit scan has lost its print in other places than each sheet has.
TEST(ModelPrintCheck, ALightOneBitModelAndSheetShowOnePrintThoughBrokenApart) {
    constexpr double kFormsOwn = 0.7;
    constexpr double kLost = 0.6;
    const std::vector<QvQuestionInfo> own = grid(24);
    const QvPaperInfo model = modelOf(droppedOut(printed(own), kLost, 1), own);
    EXPECT_GE(shareOnPrint(droppedOut(printed(own), kLost, 2), own, model, QvScanKind::Bilevel), kFormsOwn);
    const std::vector<QvQuestionInfo> other = grid(30);
    EXPECT_LT(shareOnPrint(droppedOut(printed(other), kLost, 3), other, model, QvScanKind::Bilevel), kFormsOwn);
}

}  // namespace
