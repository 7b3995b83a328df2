// What the two readers of model papers share. The recognition engine trusts its model paper, so whatever would
// break one of its checks or exhaust memory is refused here, while it is still only a bad reply.
#pragma once

#include "paper/paper_info.h"

// Throws QvBadPayload.
void qvRequireUsablePages(const QvPaperInfo& paper);
void qvRequireUsableQuestion(const QvQuestionInfo& question);

// Small enough for the engine's arithmetic on rectangles not to overflow.
bool qvHasSaneCoordinates(const cv::Rect& rect);

// A model paper carries the teacher's identity: all nines, read without doubt.
QvRoomSeatInfo qvModelRoomSeat(const cv::Rect& area);
QvCodeResult qvModelStudentCode(const cv::Rect& area);

template <typename Reading>
void qvMarkCertain(Reading& reading) {
    reading.locationDoubt = false;
    reading.unsure = false;
    reading.locationQuality = 1.0;
    reading.confidence = 1.0;
}
