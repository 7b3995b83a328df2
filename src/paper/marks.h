// What a sheet carries besides its questions: the absent mark, a teacher's symbols and error-registry strips.
#pragma once

#include <opencv2/core/types.hpp>

#include <string>
#include <vector>

enum QV_FILL_KIND : int {
    QV_FILL_NONE = 0,
    QV_FILL_IN_PAPER_NUMBER_BOX = 1,
    QV_FILL_SMEAR_BOX = 2,
};

struct QvFillResult {
    QV_FILL_KIND kind = QV_FILL_NONE;
    cv::Rect pos;
    bool filled = false;
    bool unsure = true;
    double probability = 0;  // how certain the decision is, either way
};

enum QV_COMMENT_SYMBOL_TYPE : int {
    QV_COMMENT_SYMBOL_UNKNOWN = 0,
    QV_COMMENT_SYMBOL_TICK = 1,
    QV_COMMENT_SYMBOL_SLASH = 2,
    QV_COMMENT_SYMBOL_CROSS = 3,
    QV_COMMENT_SYMBOL_BACKSLASH = 4,
    QV_COMMENT_SYMBOL_HALF_TICK = 5,
};

struct QvCommentSymbol {
    QV_COMMENT_SYMBOL_TYPE type = QV_COMMENT_SYMBOL_UNKNOWN;
    std::wstring text;
    cv::Rect pos;
    bool unsure = true;
    double probability = 0;
};

struct QvErrorGridCell {
    cv::Rect pos;
    bool filled = false;
    bool unsure = true;
    double confidence = 0;
};

struct QvErrorGridInfo {
    cv::Rect pos;
    std::vector<QvErrorGridCell> cells;
};
