#include "workflow/editing/upload_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/format.h"
#include "paper/question_number.h"

namespace {

// Pixels of the joined page image.
constexpr int kMaxShift = 25;
constexpr int kMaxSizeDifference = 25;

constexpr size_t kListedQuestions = 5;
constexpr size_t kListedErrors = 4;

using Findings = std::vector<std::wstring>;

std::wstring questionName(int number) {
    return qvFormatWstring(L"第%d题", number);
}

// "第1题，第2题等 共7", for the caller to say of what.
std::wstring listWithCount(const Findings& findings, size_t listed) {
    std::wstring text;
    for (size_t i = 0; i < std::min(listed, findings.size()); ++i)
        text += (i == 0 ? L"" : L"，") + findings[i];
    return text + (findings.size() > listed ? L"等" : L"") + L" 共" + std::to_wstring(findings.size());
}

bool lacksAnswer(const QvQuestionInfo& question) {
    return qvIsChoice(question.type) && question.answer.empty();
}

bool lacksScore(const QvQuestionInfo& question) {
    return ! (question.fullScore > 0);
}

// A line, or nothing when no question has the lack.
std::wstring doubtAbout(const QvPaperInfo& paper, bool (*lacks)(const QvQuestionInfo&), const wchar_t* what) {
    Findings found;
    for (const QvQuestionInfo& question : paper.questions) {
        if (lacks(question))
            found.push_back(questionName(question.autoNo));
    }
    return found.empty() ? L"" : listWithCount(found, kListedQuestions) + what + L"\r\n";
}

bool liesNear(const cv::Rect& a, const cv::Rect& b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= kMaxShift && std::abs(a.width - b.width) <= kMaxSizeDifference &&
           std::abs(a.height - b.height) <= kMaxSizeDifference;
}

struct Differences {
    Findings errors;
    Findings moved;

    void compare(const QvQuestionInfo& ours, const QvQuestionInfo& theirs, const std::wstring& name) {
        if (ours.type != theirs.type)
            errors.push_back(name + L"类型不符");
        if (ours.pos.size() != theirs.pos.size())
            errors.push_back(name + L"位置数量不符");
        else if (! std::ranges::equal(ours.pos, theirs.pos, liesNear))
            moved.push_back(name);
    }

    QvUploadCheck verdict() const {
        if (! errors.empty())
            return {QvUploadVerdict::Refuse, listWithCount(errors, kListedErrors) + L"个错误"};
        if (! moved.empty())
            return {QvUploadVerdict::Confirm,
                    listWithCount(moved, kListedQuestions) + L"个题目位置相差较大，确认需要上传吗？"};
        return {};
    }
};

}  // namespace

QvUploadCheck qvCheckOwnPaper(QvPaperInfo& paper, QV_MARKING_MODE mode) {
    qvSortQuestions(paper.questions);
    std::wstring doubts = qvStudentIdIsDoubtful(paper.studentId) ? L"学生身份信息识别有疑问\r\n" : L"";
    if (mode == QV_MARKING_MODE_TRACELESS)
        doubts += doubtAbout(paper, lacksAnswer, L"题未设置答案") + doubtAbout(paper, lacksScore, L"题未设置分数");
    if (doubts.empty())
        return {};
    return {QvUploadVerdict::Confirm, doubts + L"确认需要上传吗？"};
}

QvUploadCheck qvCheckAgainstServicePaper(QvPaperInfo& paper, const QvPaperInfo& servicePaper) {
    if (paper.questions.size() != servicePaper.questions.size())
        return {QvUploadVerdict::Refuse, L"题目数量与服务端记录不符！", false};

    std::ranges::stable_sort(paper.questions, qvQuestionOrdinalLess);
    Differences differences;
    for (size_t i = 0; i < paper.questions.size(); ++i) {
        QvQuestionInfo& ours = paper.questions[i];
        const QvQuestionInfo& theirs = servicePaper.questions[i];
        ours.questionNo = theirs.questionNo;
        ours.autoNo = theirs.autoNo;
        differences.compare(ours, theirs, questionName(static_cast<int>(i) + 1));
    }
    return differences.verdict();
}
