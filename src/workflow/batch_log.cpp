#include "workflow/batch_log.h"

#include <initializer_list>
#include <utility>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/time.h"
#include "foundation/version.h"
#include "paper/texts.h"
#include "workflow/work_task.h"

namespace {

const wchar_t* yesOrNo(bool value) {
    return value ? L"是" : L"否";
}

const wchar_t* nameOf(int value, std::initializer_list<std::pair<int, const wchar_t*>> names, const wchar_t* other) {
    for (const auto& [known, name] : names) {
        if (known == value)
            return name;
    }
    return other;
}

void logInstallation(const QvConfig& config) {
    qvLogf(L"版本号：%s", kQvVersion);
    if (config.verboseLog)
        qvLog(L"服务端地址：" + lwUtf8ToWstring(config.serviceUrl));
    qvLog(L"MAC: " + lwUtf8ToWstring(config.mac));
    qvLog(L"EndPoint: " + lwUtf8ToWstring(config.oss.endPoint));
    qvLog(L"bucketName: " + lwUtf8ToWstring(config.oss.bucket));
    qvLog(L"学校名称: " + config.schoolName);
    qvLog(L"扫描保存目录: " + config.scanFolder);
    qvLog(L"试卷保存目录: " + config.paperFolder);
    qvLogf(L"是否上传无法识别的试卷：%s", yesOrNo(config.uploadUnrecognised));
}

void logRecognition(const QvDiscernParams& params) {
    qvLogf(L"识别分辨率设置：%d", params.inputDpi);
    qvLogf(L"识别扫描方式设置：%d %s", static_cast<int>(params.inputLayout), qvPageLayoutText(params.inputLayout));
    qvLogf(L"识别学生信息方式设置：%d %s", params.studentIdType, qvStudentIdModeText(params.studentIdType));
    qvLogf(L"学生考号长度：%d", params.studentNumberLen);
    qvLogf(L"试卷编号长度：%d", params.examIdLen);
    qvLogf(L"识别出错时参照标准试卷：%s", yesOrNo(params.allowReferPos));
    qvLogf(L"页面最少定位符数：%d", params.minPageAnchorNum);
    qvLogf(L"最多定位疑问题目数：%d", params.maxLocationDoubt);
    qvLogf(L"选择题最少选项：%d，最多选项：%d", params.minChoiceItemNum, params.maxChoiceItemNum);
    qvLogf(L"页面特征点计算速度：%d", params.thirdpartySpeed);
    qvLogf(L"评分框设置：%s",
           nameOf(params.scoreBoxType, {{QV_SCORE_BOX_SINGLE, L"单框"}, {QV_SCORE_BOX_DOUBLE, L"双框"}}, L"错误"));
    qvLogf(L"选择题识别方向：%s", nameOf(params.choiceOrientation,
                                         {{QV_CHOICE_ORIENTATION_AUTO, L"自动识别"},
                                          {QV_CHOICE_ORIENTATION_VERTICAL, L"竖向排列"},
                                          {QV_CHOICE_ORIENTATION_HORIZONTAL, L"横向排列"}},
                                         L"错误设置"));
    qvLogf(
        L"定位符识别阈值：%s",
        nameOf(params.anchorThreshold,
               {{QV_ANCHOR_STRICT, L"严格"}, {QV_ANCHOR_BALANCED, L"均衡"}, {QV_ANCHOR_LOOSE, L"宽松"}}, L"错误设置"));
}

}  // namespace

void qvLogToBatchFolder(bool newLog) {
    const std::wstring folder = qvWorkTask.read(&QvWorkTask::taskFolder);
    if (! folder.empty() && (newLog || lwDirName(qvGetLogFile()) != folder))
        qvSetLogFile(folder + L"log_" + qvUniqueName() + L".txt");
}

void qvLogToTempFolder(const QvConfig& config) {
    qvSetLogFile(lwWithTrailingBackslash(config.tempFolder) + L"log.txt");
}

void qvLogBatchHeader(const QvConfig& config) {
    logInstallation(config);
    logRecognition(config.discern);
}
