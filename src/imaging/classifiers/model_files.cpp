#include "imaging/classifiers/model_files.h"

#include "foundation/log.h"
#include "platform/encoding.h"

namespace {

constexpr size_t kMinPositions = 2;

// A network file that was cut short between two layers still loads, but has lost its outputs.
bool answers(LwcvClassifier& classifier) {
    std::vector<LwcvClassResult> results;
    return classifier.predict(results, cv::Mat1b(1, 1, 255)) && results.size() >= kMinPositions;
}

}  // namespace

bool qvLoadSvmModel(LwcvClassifierSvm& classifier, const std::wstring& path, const std::wstring& readerName) {
    if (classifier.load(lwNativePath(path)) && classifier.isReady())
        return true;
    qvLog(L"错误：" + readerName + L"识别初始化失败，训练库: " + path);
    return false;
}

bool qvLoadCaffeModel(LwcvClassifierCaffe& classifier, const std::wstring& stem, const cv::Mat& mean,
                      const std::wstring& readerName) {
    if (! classifier.loadNet(lwNativePath(stem + L".prototxt"), mean, 1)) {
        qvLog(readerName + L"识别器初始化出错");
        return false;
    }
    if (! classifier.load(lwNativePath(stem + L".model")) || ! answers(classifier)) {
        qvLog(readerName + L"识别器载入训练库出错");
        return false;
    }
    return true;
}
