// Sheets that another station could not recognise lie in the bucket, a folder for each set. A station can fetch a
// set and process it under that station's identifier.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class QvOcrErrorStatus { NotDownloaded, Downloading, Waiting, Processed };

struct QvOcrErrorRecord {
    std::string id;
    std::string ossUrl;  // of the set's folder
    std::string stationMac;
    std::wstring schoolName;
    std::wstring paperNumber;
    QvOcrErrorStatus status = QvOcrErrorStatus::NotDownloaded;
    std::int64_t timeMs = 0;
    int count = 0;
    std::vector<std::wstring> files;  // downloaded so far
};

// The download works on a copy, and shows each change of it to the listener, on the work-flow thread.
using QvOcrErrorListener = std::function<void(const QvOcrErrorRecord&)>;
void qvQueueOcrErrorPaperDownload(const QvOcrErrorRecord& record, const QvOcrErrorListener& onChange);

// Makes the downloaded files the batch. False, with nothing changed, while other work is under way.
bool qvTakeOverOcrErrorPapers(const QvOcrErrorRecord& record);
