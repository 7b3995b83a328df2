// Remembers for one batch what the service answered for each paper number, so that a number costs one lookup
// however many sheets carry it.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "service/server.h"

struct QvExamInfoCacheEntry {
    QvExamInfo examInfo;
    bool hasStandard = false;
    QvPaperInfo standardPaper;  // only the engine changes it, under its own locks
};

class QvExamInfoCache {
public:
    // An entry stays valid until clear(). Null, with the reason, when the lookup fails; the next sheet asks again.
    // Lookups run one at a time, so workers that meet a new number together ask once.
    QvExamInfoCacheEntry* fetch(QvServer& server, const QvPaperNumberInfo& number, std::wstring& message);
    // The same on a connection from the pool.
    QvExamInfoCacheEntry* find(const QvPaperNumberInfo& number, std::wstring& message);

    void clear();

private:
    std::recursive_mutex lock;
    std::map<std::wstring, QvExamInfoCacheEntry> entries;  // by paper number
};

extern QvExamInfoCache qvExamInfoCache;
