// The batch: the sheets that are scanned or loaded, recognised and uploaded together.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/timer.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

struct QvWorkTaskItem {
    std::wstring imagePath;        // follows the file wherever it is moved
    std::wstring resultImagePath;  // the joined pages, between recognition and the upload attempt
    std::string imageUrl;
    QvPaperInfo paperInfo;  // after the upload attempt, only what the lists show: numbers, names, absence
    QV_TASK_STATE ocrState = QV_TASK_STATE_WAITING;
    int ocrCode = 0;
    std::wstring ocrMessage;
    QV_TASK_STATE uploadState = QV_TASK_STATE_WAITING;
    int uploadCode = 0;
    std::wstring uploadMessage;
    bool scanned = false;

    [[nodiscard]] bool isDone() const {
        return ocrState == QV_TASK_STATE_SUCCESS && uploadState == QV_TASK_STATE_SUCCESS;
    }

    // Recognises the sheet and writes its result image. For a job's private copy.
    bool discern();

    // Drops what only the upload needed of paperInfo, so that memory does not grow with the batch.
    void keepSummary();
};

struct QvWorkTask {
    // Guards all that is not atomic. The window takes it to paint, so it is never held across
    // recognition, the network or the copying of a file.
    LwMutexRecursive lock;

    std::string ossPrefix;
    // Each ends with a separator; all are empty while no batch is open.
    std::wstring taskFolder;
    std::wstring pendingFolder;
    std::wstring uploadedFolder;
    std::wstring abnormalFolder;  // unrecognised sheets that were uploaded for manual handling
    int64_t startTimeMs = 0;
    bool temporary = true;                  // the folder is named anew when a run starts and ends
    std::vector<QvWorkTaskItem> taskArray;  // an item's index is its identity
    std::atomic<int> currentIndex = 0;      // the sheet tried last, from which paging goes on
    std::atomic<unsigned> shownIndex = 0;   // the sheet that qvStandardImage was made from

    // The current upload run.
    LwTimer ocrTimer;
    LwTimer uploadTimer;
    std::atomic<int> ocrOk = 0;
    std::atomic<int> ocrFailed = 0;
    std::atomic<int> uploadOk = 0;
    std::atomic<int> uploadFailed = 0;
    std::atomic<int> total = 0;

    // These take the lock themselves.
    unsigned itemCount();
    QvWorkTaskItem item(unsigned index);
    // A job's private copy of the item. Where `state` says waiting, the stored item's now says processing.
    QvWorkTaskItem claim(unsigned index, QV_TASK_STATE QvWorkTaskItem::*state);
    void setItem(unsigned index, QvWorkTaskItem item);
    std::optional<unsigned> firstNotDone(unsigned from);
    // A copy of one of the guarded fields.
    template <typename Value>
    Value read(Value QvWorkTask::*field) {
        const LwMutexLocker locker(lock);
        return this->*field;
    }
    void resetCounters();
};

extern QvWorkTask qvWorkTask;

// Of the current run; rates are sheets a second.
struct QvUploadSpeed {
    double elapsedSeconds = 0;
    double ocrRate = 0;
    double uploadRate = 0;
};

QvUploadSpeed qvUploadSpeed();
