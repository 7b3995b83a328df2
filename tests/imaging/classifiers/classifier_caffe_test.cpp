#include "imaging/classifiers/classifier_caffe.h"

#include <gmock/gmock.h>

#include "platform/encoding.h"
#include "support/temp_folder.h"

namespace {

using testing::ElementsAre;
using testing::FieldsAre;

std::string input(const std::string& name, int channels, int height, int width) {
    return cv::format("input: '%s' input_shape { dim: 1 dim: %d dim: %d dim: %d }\n", name.c_str(), channels, height,
                      width);
}

std::string layer(const std::string& name, const std::string& type, const std::string& bottom,
                  const std::string& settings = {}) {
    return "layer { name: '" + name + "' type: '" + type + "' bottom: '" + bottom + "' top: '" + name + "' " +
           settings + " }\n";
}

// Networks without weights, which run as soon as they are described.
class CaffeClassifier : public testing::Test {
protected:
    bool describe(const std::string& text, const cv::Mat& mean = {}, double scale = 1) {
        return classifier.loadNet(lwNativePath(folder.write(L"net.prototxt", text)), mean, scale);
    }

    TempFolder folder;
    LwcvClassifierCaffe classifier;
    std::vector<LwcvClassResult> results;
};

TEST(CaffeOutput, TheLastLongAxisHoldsTheClasses) {
    const struct {
        std::vector<int> blob;
        const char* producer;
        std::optional<LwcvCaffeOutShape> shape;
    } cases[] = {
        {{1, 11}, "Softmax", {{11, 1, 1, 1, 1}}},
        {{1, 2, 11, 1}, "Softmax", {{11, 1, 2, 1, 2}}},
        {{2, 3, 4, 12}, "InnerProduct", {{12, 2, 3, 4, 24}}},
        {{5, 1, 1, 1}, "Softmax", std::nullopt},
        {{2, 5}, "CTCGreedyDecoder", {{0, 2, 5, 1, 10}}},
        {{1, 5, 2, 1}, "CTCGreedyDecoder", std::nullopt},
    };
    for (const auto& [blob, producer, expected] : cases) {
        LwcvCaffeOutShape shape;
        EXPECT_TRUE(expected == (lwcvCaffeOutputShape(shape, blob, producer) ? std::optional(shape) : std::nullopt))
            << producer << testing::PrintToString(blob);
    }
}

TEST(CaffeOutput, RawScoresBecomeProbabilitiesAndTheFirstMaximumWins) {
    LwcvCaffeOutMats out;
    ASSERT_TRUE(lwcvCaffeDecodeOutput(out, cv::Mat1f({2, 2}, {500, 500, 0, std::log(3.0F)}), "InnerProduct"));
    std::vector<LwcvClassResult> results;
    lwcvClassResultsFromMats(results, out.mats);
    EXPECT_THAT(results, ElementsAre(FieldsAre(0, 0.5), FieldsAre(1, testing::DoubleNear(0.75, 1e-6))));
}

TEST_F(CaffeClassifier, OutputsKeepTheirDeclaredOrderAndTheDecoderDropsRepeatsAndBlanks) {
    ASSERT_TRUE(describe(input("data", 1, 5, 3) + layer("z", "Softmax", "data", "softmax_param { axis: 3 }") +
                         layer("steps", "Reshape", "data", "reshape_param { shape { dim: 5 dim: 1 dim: 3 } }") +
                         layer("a", "CTCGreedyDecoder", "steps")));
    EXPECT_EQ(classifier.dimNumber(), 10);
    EXPECT_EQ(classifier.classNumber(4), 3);
    EXPECT_EQ(classifier.classNumber(5), 0);
    EXPECT_EQ(classifier.classNumber(-1), 0);

    const cv::Mat1b steps({5, 3}, {0, 99, 0, 0, 99, 0, 0, 0, 99, 0, 99, 0, 99, 0, 0});
    ASSERT_TRUE(classifier.predict(results, steps));
    const auto sure = [](int index) { return FieldsAre(index, 1.0); };
    const auto none = FieldsAre(-1, 0.0);
    EXPECT_THAT(results, ElementsAre(sure(1), sure(1), sure(2), sure(1), sure(0),  // the softmax
                                     sure(1), sure(1), sure(0), none, none));
}

TEST_F(CaffeClassifier, FitsTheImageToTheInput) {
    ASSERT_TRUE(describe(input("data", 3, 4, 6) + layer("out", "Softmax", "data"), cv::Mat1b(128, 128, 10), 0.5));
    const cv::Mat bgra(10, 30, CV_8UC4, cv::Scalar(0, 20, 40, 255));
    cv::Mat prepared;
    ASSERT_TRUE(classifier.preprocess(bgra, prepared));
    EXPECT_EQ(prepared.size(), cv::Size(6, 4));
    EXPECT_EQ(prepared.at<cv::Vec3f>(3, 5), cv::Vec3f(-5, 5, 15));

    classifier.keepHeightRatio = true;
    ASSERT_TRUE(classifier.preprocess(bgra, prepared));
    EXPECT_EQ(prepared.size(), cv::Size(12, 4));
    classifier.keepHeightRatio = false;
    classifier.keepWidthRatio = true;
    ASSERT_TRUE(classifier.predict(results, bgra));
    EXPECT_EQ(results.size(), 3U * 2);  // a position for each channel and row

    EXPECT_FALSE(classifier.setInputs({prepared, prepared.row(0)}));
    ASSERT_TRUE(classifier.setInputs({prepared, prepared}));
    EXPECT_EQ(classifier.dimNumber(), 2 * 3 * 4);

    EXPECT_FALSE(classifier.predict(results, cv::Mat(4, 6, CV_8UC2)));
}

TEST_F(CaffeClassifier, RefusesNetworksThatItCannotFeedOrRead) {
    const cv::Mat1b image(1, 4, 7);
    const std::string softmax = layer("out", "Softmax", "data");
    for (const std::string& unfit :
         {input("data", 2, 1, 4) + softmax, input("data", 1, 1, 4) + input("more", 1, 1, 4) + softmax, softmax}) {
        ASSERT_TRUE(describe(input("data", 1, 1, 4) + softmax));
        EXPECT_FALSE(describe(unfit)) << unfit;
        EXPECT_FALSE(classifier.predict(results, image));
        EXPECT_EQ(classifier.dimNumber(), 0);
    }
    ASSERT_TRUE(describe(input("data", 1, 1, 4) + layer("out", "ReLU", "data")));
    EXPECT_FALSE(classifier.predict(results, image));
}

}  // namespace
