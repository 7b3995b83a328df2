// The tally of one upload run by examination, from which its closing notices are sent.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "service/exam_info.h"

struct QvUploadResult {
    QvExamInfo examInfo;
    std::vector<std::string> errorUrls;  // unrecognised sheets in the bucket
    int successCount = 0;
    int failCount = 0;
    bool opened = false;
};

class QvUploadResultList {
public:
    void addErrorUrl(const QvExamInfo& exam, const std::string& url);
    void count(const QvExamInfo& exam, bool success);

    // Calls `open` for the first caller with this examination only; the others wait until it has returned.
    void openOnce(const QvExamInfo& exam, const std::function<void()>& open);

    // Empties the list and returns it, in the order in which the examinations first appeared.
    std::vector<QvUploadResult> take();
    void clear() { take(); }

private:
    QvUploadResult& entryOf(const QvExamInfo& exam);

    std::mutex lock;
    std::vector<QvUploadResult> results;
};

extern QvUploadResultList qvUploadResults;
