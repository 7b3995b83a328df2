// The tally of one upload run by examination, from which its closing notices are sent.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "service/exam_info.h"

// Of an examination that the run has to announce to the service before its first sheet goes there.
enum class QvOpening { None, Underway, Done };

struct QvUploadResult {
    QvExamInfo examInfo;
    std::vector<std::string> errorUrls;  // unrecognised sheets in the bucket
    int successCount = 0;
    int failCount = 0;
    QvOpening opening = QvOpening::None;
};

class QvUploadResultList {
public:
    void addErrorUrl(const QvExamInfo& exam, const std::string& url);
    void count(const QvExamInfo& exam, bool success);

    // Calls `open` for the first caller with this examination only; the others with it wait until it has returned.
    // It runs without the lock, so callers with other examinations, and every other call, go on meanwhile.
    void openOnce(const QvExamInfo& exam, const std::function<void()>& open);

    // Empties the list and returns it, in the order in which the examinations first appeared.
    std::vector<QvUploadResult> take();
    void clear() { take(); }

private:
    QvUploadResult* find(const QvExamInfo& exam);
    QvUploadResult& entryOf(const QvExamInfo& exam);
    void finishOpening(const QvExamInfo& exam);

    std::mutex lock;
    std::condition_variable openingFinished;
    std::vector<QvUploadResult> results;
};

extern QvUploadResultList qvUploadResults;
