#include "imaging/classifiers/classifier_svm.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "platform/encoding.h"
#include "platform/system.h"

namespace {

std::string digitModel() {
    return lwNativePath(qvGetModuleFolder() + L"printing_number.xml");
}

TEST(NormalizeImage, CentresTheImageAtItsOwnProportions) {
    const std::pair<cv::Size, cv::Rect> cases[] = {
        {{1, 1}, {0, 0, 28, 28}}, {{40, 10}, {0, 10, 28, 7}}, {{1, 200}, {13, 0, 1, 28}}};
    for (const auto& [size, expected] : cases) {
        cv::Mat image(size, CV_8UC3, cv::Scalar::all(200));
        lwcvNormalizeImage(image, image, {28, 28}, 1, true, 0);
        EXPECT_EQ(image.size(), cv::Size(28, 28));
        EXPECT_EQ(cv::boundingRect(image == 200), expected);
    }
}

TEST(SvmClassifier, ScoresItsAnswerOneAndAllElseZero) {
    cv::Mat1b seven = cv::Mat1b::zeros(24, 16);
    cv::polylines(seven, std::vector<cv::Point>{{1, 1}, {14, 1}, {6, 22}}, false, 255, 2);
    LwcvClassifierSvm classifier(10, lwcvMakeGlyphFeature(), digitModel());
    std::vector<cv::Mat> probs;
    ASSERT_TRUE(classifier.predictProbs(probs, seven, CV_64F));
    ASSERT_EQ(probs.size(), 1U);
    EXPECT_EQ(std::vector<double>(probs[0]), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(SvmClassifier, DoesNotUseAModelOfAnotherFeature) {
    const cv::Size cell(7, 7);
    LwcvClassifierSvm classifier(10, std::make_shared<LwcvFeatureHog>(cell * 3, 0, cell * 2, cell, cell));
    EXPECT_TRUE(classifier.load(digitModel()));
    std::vector<LwcvClassResult> results;
    EXPECT_FALSE(classifier.predict(results, cv::Mat1b(5, 5, 255)));
}

}  // namespace
