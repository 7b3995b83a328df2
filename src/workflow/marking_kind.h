// What a marking mode is called in batch folders and in object keys.
#pragma once

#include "paper/marking_mode.h"

struct QvMarkingKind {
    const wchar_t* folderName;
    const char* keySegment;
};

constexpr QvMarkingKind qvMarkingKind(QV_MARKING_MODE mode) {
    switch (mode) {
        case QV_MARKING_MODE_TRACED: return {L"有痕", "yh"};
        case QV_MARKING_MODE_TRACELESS: return {L"无痕", "wh"};
        default: return {L"作业", "zy"};
    }
}
