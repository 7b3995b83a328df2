#include "workflow/upload_results.h"

#include <algorithm>
#include <utility>

QvUploadResultList qvUploadResults;

void QvUploadResultList::addErrorUrl(const QvExamInfo& exam, const std::string& url) {
    const std::scoped_lock locker(lock);
    entryOf(exam).errorUrls.push_back(url);
}

void QvUploadResultList::count(const QvExamInfo& exam, bool success) {
    const std::scoped_lock locker(lock);
    QvUploadResult& entry = entryOf(exam);
    ++(success ? entry.successCount : entry.failCount);
}

void QvUploadResultList::openOnce(const QvExamInfo& exam, const std::function<void()>& open) {
    const std::scoped_lock locker(lock);
    if (! std::exchange(entryOf(exam).opened, true))
        open();
}

std::vector<QvUploadResult> QvUploadResultList::take() {
    const std::scoped_lock locker(lock);
    return std::exchange(results, {});
}

QvUploadResult& QvUploadResultList::entryOf(const QvExamInfo& exam) {
    const auto found = std::ranges::find_if(
        results, [&](const QvUploadResult& entry) { return entry.examInfo.examCode == exam.examCode; });
    if (found != results.end())
        return *found;
    results.emplace_back().examInfo = exam;
    return results.back();
}
