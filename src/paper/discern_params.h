// The settings that recognition depends on.
#pragma once

#include "paper/page_location.h"
#include "paper/student_id.h"

enum QV_SCORE_BOX_TYPE : int {
    QV_SCORE_BOX_SINGLE = 0,
    QV_SCORE_BOX_DOUBLE = 1,
};

// Bits: which ways the options of a question may run.
enum QV_CHOICE_ORIENTATION : int {
    QV_CHOICE_ORIENTATION_AUTO = -1,
    QV_CHOICE_ORIENTATION_VERTICAL = 1,
    QV_CHOICE_ORIENTATION_HORIZONTAL = 2,
};

// What the options of a question with only two are called.
enum QV_CHOICE_TEXT_TYPE : int {
    QV_CHOICE_TEXT_TRUE_FALSE = 0,
    QV_CHOICE_TEXT_LETTERS = 1,
};

enum QV_CHECK_MODE : int {
    QV_CHECK_NONE = 0,
    QV_CHECK_AGAINST_MODEL = 1,
    QV_CHECK_REQUIRE_TEXT = 3,  // it must also be readable
};

enum QV_ANCHOR_THRESHOLD : int {
    QV_ANCHOR_STRICT = 0,
    QV_ANCHOR_BALANCED = 1,
    QV_ANCHOR_LOOSE = 2,
};

struct QvDiscernParams {
    int inputDpi = 0;  // 0 or less: guess it
    QV_PAGE_LAYOUT inputLayout = QV_PAGE_LAYOUT_AUTO;
    int studentIdType = QV_STUDENT_ID_AUTO;  // the kinds to try without a model paper
    QV_SCORE_BOX_TYPE scoreBoxType = QV_SCORE_BOX_SINGLE;
    int studentNumberLen = 8;
    int examIdLen = 7;
    bool allowReferPos = true;  // read a question that is not found at the model's position
    int choiceOrientation = QV_CHOICE_ORIENTATION_AUTO;
    QV_CHOICE_TEXT_TYPE choiceTextType = QV_CHOICE_TEXT_TRUE_FALSE;
    int minChoiceItemNum = 2;
    int maxChoiceItemNum = 10;
    QV_CHECK_MODE checkPaperId = QV_CHECK_NONE;
    QV_CHECK_MODE checkStudentId = QV_CHECK_NONE;
    int maxLocationDoubt = -1;  // negative: no limit
    int minPageAnchorNum = 0;
    QV_ANCHOR_THRESHOLD anchorThreshold = QV_ANCHOR_STRICT;
    int thirdpartySpeed = 2;  // of matching: 0 thorough to 4 fast
};
