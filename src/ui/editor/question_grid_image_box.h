// A mosaic of the questions' rectangles, cut from the sheet, each with a mark that deletes it.
#pragma once

#include <vector>

#include "paper/paper_info.h"
#include "widgets/image_box.h"
#include "workflow/editing/question_position.h"

class QvQuestionGridImageBox;

class QvQuestionGridImageBoxEventAgent {
public:
    virtual void onDeletePosition(QvQuestionGridImageBox& sender, QvQuestionPosition position) = 0;

protected:
    ~QvQuestionGridImageBoxEventAgent() = default;
};

enum class QvMosaicFilter { Choice, Subjective, All };

class QvQuestionGridImageBox : public LwcvImageBox {
public:
    QvQuestionGridImageBox(QvQuestionGridImageBoxEventAgent& agent, const QvPaperInfo& paper)
        : agent_(agent), paper_(paper) {}

    bool showDeleteMarks = true;
    QvMosaicFilter kindFilter = QvMosaicFilter::Choice;
    cv::Mat sheetImage;
    cv::Mat deleteMark;  // three channels, or four with its transparency

    // Call after changing the paper or any of the above.
    void rebuild();

protected:
    void onLButtonUp(QPoint point) override;

private:
    struct Geometry {
        cv::Size cell;
        int cellsPerRow = 0;
    };

    std::vector<QvQuestionPosition> shownPositions() const;
    Geometry chooseGeometry() const;
    void drawCell(cv::Mat cell, QvQuestionPosition position) const;
    void drawDeleteMark(const cv::Mat& cell) const;

    QvQuestionGridImageBoxEventAgent& agent_;
    const QvPaperInfo& paper_;
    std::vector<QvQuestionPosition> cells_;
    Geometry geometry_;
};
