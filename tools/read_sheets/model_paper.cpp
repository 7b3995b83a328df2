#include "read_sheets/model_paper.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/format.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "ocr/test_paper_discern.h"
#include "read_sheets/number_between.h"
#include "workflow/editing/drawn_object.h"
#include "workflow/page_framing.h"

namespace {

constexpr int kDigits = 10;
constexpr float kMaxFramePixels = 30000;

void require(bool condition, const std::wstring& complaint) {
    if (! condition)
        throw std::runtime_error(lwWstringToUtf8(complaint));
}

std::vector<std::wstring> optionsOf(const Json::Value& json, const QvObjectInfo& info) {
    std::vector<std::wstring> texts;
    for (const wchar_t option : lwUtf8ToWstring(lwJsonGetString(json, "options")))
        texts.emplace_back(1, option);
    if (! texts.empty())
        return texts;
    const int count = info.type == QV_OBJECT_FILLED_NUMBER ? kDigits : info.itemNumber;
    return qvItemTextsFromLines(qvDefaultItemLines(info.type, count), count);
}

DrawnObject drawnObjectOf(const Json::Value& json) {
    require(json.isObject() && json["type"].isInt() && json["rect"].isArray() && json["rect"].size() == 4,
            L"every drawn object needs a \"type\" and a \"rect\" of four numbers");
    DrawnObject object;
    object.rect = {lwJsonGetInt(json, "rect[0]"), lwJsonGetInt(json, "rect[1]"), lwJsonGetInt(json, "rect[2]"),
                   lwJsonGetInt(json, "rect[3]")};
    QvObjectInfo& info = object.info;
    info.type = static_cast<QV_OBJECT_TYPE>(json["type"].asInt());
    info.horizontal = json["horizontal"] == true || lwJsonGetInt(json, "horizontal") != 0;
    if (json.isMember("number"))
        info.number = lwJsonGetInt(json, "number");
    info.itemTexts = optionsOf(json, info);
    info.itemNumber = static_cast<int>(info.itemTexts.size());
    return object;
}

QvFramedModel recognisedModel(const cv::Mat& scan, QV_MARKING_MODE mode) {
    QvFramedModel model;
    model.state = qvDiscernPaper(scan, model.image, model.paper, {}, mode, nullptr, true);
    return model;
}

QvFramedModel framedModel(const cv::Mat& scan, const std::vector<cv::RotatedRect>& frames, QV_MARKING_MODE mode) {
    std::vector<cv::Mat> pages;
    for (const cv::RotatedRect& frame : frames) {
        const QvFrameResult result = qvCutFramedPage(scan, frame, pages.emplace_back());
        require(result != QvFrameResult::TooSmall, L"a frame is too small");
        require(result == QvFrameResult::Ok, L"a framed page has too few features");
    }
    QvFramedModel model = qvMakeFramedModel(pages, frames, scan.size(), {}, mode);
    require(model.hasFeatures, L"the framed pages have too few features");
    return model;
}

}  // namespace

std::vector<DrawnObject> parseDrawnObjects(const std::string& json) {
    Json::Value root;
    require(lwJsonParse(json, root) && root.isArray(), L"the drawn objects are not a JSON array");
    std::vector<DrawnObject> objects;
    for (const Json::Value& entry : root)
        objects.push_back(drawnObjectOf(entry));
    return objects;
}

std::vector<DrawnObject> loadDrawnObjects(const std::string& path) {
    if (path.empty())
        return {};
    std::ifstream file(path);
    if (! file)
        throw std::runtime_error(path + " cannot be read");
    return parseDrawnObjects({std::istreambuf_iterator<char>(file), {}});
}

cv::RotatedRect parseFrame(const std::string& text) {
    std::vector<float> numbers;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');)
        numbers.push_back(numberBetween(-kMaxFramePixels, kMaxFramePixels, part));
    if (numbers.size() != 5)
        throw std::invalid_argument("a frame is five numbers");
    return {{numbers[0], numbers[1]}, cv::Size2f(numbers[2], numbers[3]), numbers[4]};
}

QvPaperInfo makeModelPaper(const cv::Mat& scan, const std::vector<cv::RotatedRect>& frames,
                           const std::vector<DrawnObject>& objects, QV_MARKING_MODE mode) {
    require(! scan.empty(), L"the model image cannot be read");
    QvFramedModel model = frames.empty() ? recognisedModel(scan, mode) : framedModel(scan, frames, mode);
    require(model.state == QV_TASK_STATE_SUCCESS, L"the model is not recognised: " + qvTaskStateText(model.state));
    for (int number = 1; const DrawnObject& object : objects) {
        require(qvAddDrawnObject(model.paper, model.image, object.rect, object.info, {}),
                qvFormatWstring(L"drawn object %d is not found: %ls", number++,
                                qvObjectNotFoundText(object.info.type).c_str()));
    }
    return model.paper;
}
