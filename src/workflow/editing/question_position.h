// Names one rectangle of one question, and follows it when another is removed from the paper.
#pragma once

#include <cstddef>

struct QvQuestionPosition {
    std::size_t questionIndex = 0;
    std::size_t posIndex = 0;

    bool operator==(const QvQuestionPosition&) const = default;
};

struct QvRemovedPosition {
    QvQuestionPosition position;
    bool wholeQuestion = false;  // it was its question's only rectangle

    // Where another rectangle is now.
    [[nodiscard]] QvQuestionPosition follow(QvQuestionPosition other) const {
        if (wholeQuestion && other.questionIndex > position.questionIndex)
            --other.questionIndex;
        else if (other.questionIndex == position.questionIndex && other.posIndex > position.posIndex)
            --other.posIndex;
        return other;
    }
};
