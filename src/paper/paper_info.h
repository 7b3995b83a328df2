// One answer sheet, recognised or model. Rectangles are pixels of the joined page image: the sheet's pages upright
// and side by side, 100 pixels to the inch.
#pragma once

#include <string>
#include <vector>

#include "paper/marking_mode.h"
#include "paper/marks.h"
#include "paper/model_pages.h"
#include "paper/page_location.h"
#include "paper/paper_number.h"
#include "paper/question.h"
#include "paper/student_id.h"

// What the scan's pixels can be: a 1-bit scan keeps a mark only as the black dots left where it was dark enough.
enum class QvScanKind { Grey, Bilevel };

struct QvPaperInfo {
    std::vector<QvPageLocation> pages;  // in the scan, front first
    QV_PAGE_LAYOUT layout = QV_PAGE_LAYOUT_AUTO;
    bool unlocated = true;
    int dpi = 0;  // of the scan; 0 for framed pages
    QvScanKind scanKind = QvScanKind::Grey;
    double scanSoftening = 0;  // pixels of the scan by which a dotted scan was softened to be read as its grey
    QV_LOCATE_METHOD locateMethod = QV_LOCATE_BY_MARKS;  // on a model: how scans are to be located
    std::vector<cv::Rect> pagePos;

    QvPaperNumberInfo paperNumber;
    QvFillResult absent;
    QvStudentIdInfo studentId;
    std::vector<QvQuestionInfo> questions;
    std::vector<QvCommentSymbol> commentSymbols;
    std::vector<QvErrorGridInfo> errorGrids;
    bool questionsDiffer = false;  // from the model's, or doubtful positions remain
    bool offModelPrint = false;    // too few of its questions show the model's print: refused as another form's
    // Of `questions`, the choices that show nothing printed where the model has print: hidden, cut off or left blank.
    std::vector<std::size_t> bareChoices;
    // And those found away from their places, on a neighbour's row or with their options one along.
    std::vector<std::size_t> astrayChoices;

    // Of a model paper only.
    QvModelPages modelPages;
    std::vector<std::string> pageUrls;
    std::wstring examName;
    std::wstring paperCode;  // what it was fetched under
};
