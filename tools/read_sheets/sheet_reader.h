// Runs the recognition driver over image files as the program's recognition job does, without any service.
#pragma once

#include <string>
#include <vector>

#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

struct SheetReading {
    std::wstring file;
    QV_TASK_STATE state = QV_TASK_STATE_WAITING;
    double ms = 0;  // from opening the file to having encoded the result picture
    QvPaperInfo paper;
};

struct SheetReader {
    QV_MARKING_MODE mode = QV_MARKING_MODE_AUTO;
    const QvPaperInfo* model = nullptr;
    QvDiscernParams params = {};

    SheetReading read(const std::wstring& file) const;

    // In the order of `files`, however many threads share the work.
    std::vector<SheetReading> readAll(const std::vector<std::wstring>& files, int threads) const;
};

// From the folder of the running program. False when any of them is missing.
bool loadTrainedModels();

// One line, without its line end.
std::string toJson(const SheetReading& reading);
