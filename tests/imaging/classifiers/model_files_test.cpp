#include "imaging/classifiers/model_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/captured_log.h"

namespace {

std::string shipped(const std::wstring& name) {
    return lwReadFile(qvGetModuleFolder() + name).value_or("");
}

// No value stands for a missing file.
std::vector<std::optional<std::string>> damagedCopiesOf(const std::wstring& name) {
    const std::string whole = shipped(name);
    return {std::nullopt, "", "not a model", whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 40)};
}

TEST(ModelFiles, ADamagedSvmIsLoggedAndRefused) {
    for (const auto& bytes : damagedCopiesOf(L"comment_symbol.xml")) {
        const TempFolder folder;
        const CapturedLog log;
        if (bytes)
            folder.write(L"svm.xml", *bytes);
        LwcvClassifierSvm classifier(6, lwcvMakeGlyphFeature());
        EXPECT_FALSE(qvLoadSvmModel(classifier, folder / L"svm.xml", L"钩叉批改符号"));
        EXPECT_TRUE(log.contains(L"错误：钩叉批改符号识别初始化失败，训练库: " + folder / L"svm.xml"));
    }
}

TEST(ModelFiles, ADamagedNetworkIsLoggedAndRefused) {
    const struct {
        std::wstring damaged;
        std::wstring sound;
        std::wstring logLine;
    } files[] = {{L".prototxt", L".model", L"评分框识别器初始化出错"},
                 {L".model", L".prototxt", L"评分框识别器载入训练库出错"}};
    for (const auto& [damaged, sound, logLine] : files) {
        auto copies = damagedCopiesOf(L"score_box" + damaged);
        if (damaged == L".model")
            copies.emplace_back(shipped(L"handwritten_numberal.model"));
        for (const auto& bytes : copies) {
            SCOPED_TRACE(bytes.value_or("").size());
            const TempFolder folder;
            const CapturedLog log;
            folder.write(L"net" + sound, shipped(L"score_box" + sound));
            if (bytes)
                folder.write(L"net" + damaged, *bytes);
            LwcvClassifierCaffe classifier;
            EXPECT_FALSE(qvLoadCaffeModel(classifier, folder / L"net", {}, L"评分框"));
            EXPECT_FALSE(classifier.isReady());
            EXPECT_TRUE(log.contains(logLine));
        }
    }
}

TEST(ModelFiles, ANetworkCutBetweenTwoLayersIsRefused) {
    const TempFolder folder;
    const std::string layers = shipped(L"score_box.prototxt");
    folder.write(L"net.prototxt", layers.substr(0, layers.find("layer { name: \"first\"")));
    folder.write(L"net.model", shipped(L"score_box.model"));
    LwcvClassifierCaffe classifier;
    EXPECT_FALSE(qvLoadCaffeModel(classifier, folder / L"net", {}, L""));
}

// training/train.py writes the references: square inputs side by side, and a line of outputs for each.
TEST(ModelFiles, TheNetworksAnswerAsTheyDidInTraining) {
    const std::pair<std::string, cv::Mat> networks[] = {{"handwritten_numberal", cv::Mat1b(1, 1, 200)},
                                                        {"score_box", cv::Mat3b(1, 1, {160, 160, 170})}};
    for (const auto& [name, mean] : networks) {
        LwcvClassifierCaffe classifier;
        ASSERT_TRUE(qvLoadCaffeModel(classifier, qvGetModuleFolder() + lwUtf8ToWstring(name), mean, L""));
        const cv::Mat inputs = cv::imread(KARVO_REFERENCE_DIR + name + ".png", cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(inputs.empty());
        std::ifstream outputs(KARVO_REFERENCE_DIR + name + ".txt");
        for (int x = 0; x < inputs.cols; x += inputs.rows) {
            std::vector<cv::Mat> probs;
            ASSERT_TRUE(classifier.predictProbs(probs, inputs.colRange(x, x + inputs.rows), CV_64F));
            cv::Mat1d actual;
            cv::hconcat(probs, actual);
            cv::Mat1d expected(actual.size(), -1);
            for (double& value : expected)
                outputs >> value;
            EXPECT_LT(cv::norm(actual, expected, cv::NORM_INF), 1e-3) << name << actual << expected;
        }
    }
}

}  // namespace
