#include "workflow/exam_info_cache.h"

#include "workflow/exam_lookup.h"
#include "workflow/standard_paper.h"

QvExamInfoCache qvExamInfoCache;

QvExamInfoCacheEntry* QvExamInfoCache::fetch(QvServer& server, const QvPaperNumberInfo& number, std::wstring& message) {
    const std::scoped_lock locker(lock);
    const std::wstring key = qvPaperNumberText(number);
    message = key.empty() ? kEmptyPaperNumber : L"";
    if (key.empty())
        return nullptr;
    if (const auto hit = entries.find(key); hit != entries.end())
        return &hit->second;

    if (QvPaperInfo current = qvStandardPaper.get(); qvPaperNumberText(current.paperNumber) == key)
        return &(entries[key] = {qvExamInfo.get(), true, std::move(current)});

    QvExamLookup lookup = qvFetchExamByPaperNumber(server, number);
    if (! lookup.result.ok()) {
        message = lookup.result.text();
        return nullptr;
    }
    return &(entries[key] = {std::move(lookup.examInfo), lookup.hasStandard, std::move(lookup.standardPaper)});
}

QvExamInfoCacheEntry* QvExamInfoCache::find(const QvPaperNumberInfo& number, std::wstring& message) {
    // Taken first, so that the workers waiting here hold no connection.
    const std::scoped_lock locker(lock);
    return fetch(*qvServerConnectorPool.acquire(), number, message);
}

void QvExamInfoCache::clear() {
    const std::scoped_lock locker(lock);
    entries.clear();
}
