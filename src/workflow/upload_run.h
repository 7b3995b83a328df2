// The course of one upload run. Nobody waits for its end: whichever event completes it posts the finish task,
// so no worker is tied up and shut-down has no waiter to release.
#pragma once

#include <memory>
#include <vector>

#include "paper/paper_info.h"

// Guarded by the batch lock, which every method takes.
class QvUploadRun {
public:
    // Enters step 6 and resets the sheets that are not done yet, whose indices it returns. Each needs its job posted,
    // unless `modelOnly` says that the examination takes no sheets.
    std::vector<unsigned> open(bool modelOnly);

    // Counts in a sheet scanned meanwhile. False when no run is under way.
    bool admitSheet();

    // The last thing a job does.
    void countRecognition(bool succeeded);
    void countUpload(bool succeeded);

    // No more sheets are expected: the run ends when those it has are through.
    void seal();

    // A run closes itself with its last sheet; shut-down closes one that is cut short.
    void close();

    // The run's own copy of qvStandardPaper. All workers match against it, and the engine keeps its statistics in it.
    std::shared_ptr<QvPaperInfo> standardPaper();

private:
    enum class Phase { Closed, Open, Sealed };

    void advance();

    Phase phase = Phase::Closed;
    std::shared_ptr<QvPaperInfo> model;
};

extern QvUploadRun qvUploadRun;
