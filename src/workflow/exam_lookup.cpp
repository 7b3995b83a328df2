#include "workflow/exam_lookup.h"

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/time.h"
#include "ocr/image_file.h"
#include "workflow/page_framing.h"
#include "workflow/standard_paper.h"

namespace {

constexpr int kLookupAttempts = 2;
constexpr int kPreparationAttempts = 2;

// Empty, with the message for the operator, when the page cannot be had.
cv::Mat downloadPage(const std::string& url, std::wstring& message) {
    const std::wstring path = qvConfig.get().tempFolder + L"page" + qvUniqueName() + L".jpg";
    QvCallResult download;
    download.state = retry(kCallAttempts, whileFailed,
                           [&] { return QvServer::downloadFile(url, path, download.code, download.message); });
    if (! download.ok()) {
        message = L"下载标准试卷图片失败，请稍后重试，或联系管理员，" + download.text();
        qvLog(message);
        return {};
    }
    cv::Mat page = qvLoadImage(path);
    if (page.empty()) {
        message = L"标准试卷图片无法载入，请联系管理员！";
        qvLog(L"标准试卷图片无法载入: " + path);
    }
    return page;
}

// The records start out new, so nothing of an earlier examination shows through where a call sets no value.
template <typename Method, typename Number>
QvExamLookup fetch(QvServer& server, Method method, const Number& number, const std::wstring& numberText) {
    QvExamLookup lookup;
    if (numberText.empty()) {
        lookup.result = {QV_TASK_STATE_PAPER_NUMBER_UNREAD, 0, kEmptyPaperNumber};
        return lookup;
    }
    lookup.result = qvCall<kLookupAttempts>(server, whileTransient, method, number, lookup.examInfo,
                                            lookup.standardPaper, lookup.hasStandard);
    const auto prepare = [&] { return qvDownloadStandardImages(lookup.standardPaper, lookup.result.message); };
    if (lookup.result.ok() && ! retry(kPreparationAttempts, whileFalse, prepare))
        lookup.result.state = QV_TASK_STATE_NETWORK_ERROR;
    return lookup;
}

}  // namespace

QvExamLookup qvFetchExamByPaperNumber(QvServer& server, const QvPaperNumberInfo& number) {
    return fetch(server, &QvServer::getExamInfoByPaperNumber, number, qvPaperNumberText(number));
}

QvExamLookup qvFetchExamByExamNumber(QvServer& server, const std::wstring& examCode) {
    return fetch(server, &QvServer::getExamInfoByExamNumber, examCode, examCode);
}

bool qvDownloadStandardImages(QvPaperInfo& paper, std::wstring& message) {
    if (paper.locateMethod != QV_LOCATE_BY_MATCHING || paper.pageUrls.empty() ||
        ! paper.modelPages.pageGrayImgs.empty())
        return true;
    std::vector<cv::Mat> pages;
    for (const std::string& url : paper.pageUrls) {
        if (pages.emplace_back(downloadPage(url, message)).empty())
            return false;
    }
    if (qvBuildModelPages(paper.modelPages, pages))
        return true;
    message = kTooFewModelFeatures;
    return false;
}

void qvSelectExam(const QvExamLookup& lookup) {
    qvExamInfo.with([&](QvExamInfo& selected) {
        std::string schoolCode = std::move(selected.schoolCode);
        selected = lookup.examInfo;
        selected.schoolCode = std::move(schoolCode);
    });
    qvServerStandardPaper.set(lookup.standardPaper);
    qvStandardFromService = lookup.hasStandard;
}

std::wstring qvUploadRefusal(const QvExamInfo& exam, bool hasStandard) {
    if (exam.platformType != 0)
        return {};
    if (exam.schoolUpload == 0)
        return L"该试卷为区域统一上传，学校不可以上传";
    if (exam.regionMode == QV_REGION_MODE_UNIFIED && ! hasStandard)
        return L"该考试为区域统一考试，并且尚未设置标准答案，请稍后重试";
    return {};
}
