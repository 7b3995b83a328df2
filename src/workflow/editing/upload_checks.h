// What is asked of a model paper before a batch is uploaded against it.
#pragma once

#include <string>

#include "paper/paper_info.h"

enum class QvUploadVerdict { Go, Confirm, Refuse };

struct QvUploadCheck {
    QvUploadVerdict verdict = QvUploadVerdict::Go;
    std::wstring message;  // for the operator, unless the verdict is Go
    bool looked = true;    // false when the paper was refused before its questions were looked at
};

// A paper made on this machine: sorts its questions by number, then looks for what the operator may have forgotten.
QvUploadCheck qvCheckOwnPaper(QvPaperInfo& paper, QV_MARKING_MODE mode);

// A paper that has to agree with the one the service holds, whose question numbers it takes.
QvUploadCheck qvCheckAgainstServicePaper(QvPaperInfo& paper, const QvPaperInfo& servicePaper);
