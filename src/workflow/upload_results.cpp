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

// Opening queries and uploads through a slow service, with retries, so the lock only guards the record of it.
void QvUploadResultList::openOnce(const QvExamInfo& exam, const std::function<void()>& open) {
    {
        std::unique_lock locker(lock);
        QvOpening& opening = entryOf(exam).opening;
        if (opening != QvOpening::None) {
            // An entry that was taken away meanwhile has nobody left to wait for.
            openingFinished.wait(locker, [&] {
                const QvUploadResult* entry = find(exam);
                return ! entry || entry->opening == QvOpening::Done;
            });
            return;
        }
        opening = QvOpening::Underway;
    }
    // Finished even when `open` throws, or the others would wait for good.
    struct Finish {
        QvUploadResultList& list;
        const QvExamInfo& exam;
        ~Finish() { list.finishOpening(exam); }
    } const finish{*this, exam};
    open();
}

std::vector<QvUploadResult> QvUploadResultList::take() {
    const std::scoped_lock locker(lock);
    return std::exchange(results, {});
}

void QvUploadResultList::finishOpening(const QvExamInfo& exam) {
    {
        const std::scoped_lock locker(lock);
        if (QvUploadResult* entry = find(exam))
            entry->opening = QvOpening::Done;
    }
    openingFinished.notify_all();
}

QvUploadResult* QvUploadResultList::find(const QvExamInfo& exam) {
    const auto found = std::ranges::find_if(
        results, [&](const QvUploadResult& entry) { return entry.examInfo.examCode == exam.examCode; });
    return found == results.end() ? nullptr : &*found;
}

QvUploadResult& QvUploadResultList::entryOf(const QvExamInfo& exam) {
    if (QvUploadResult* entry = find(exam))
        return *entry;
    results.emplace_back().examInfo = exam;
    return results.back();
}
