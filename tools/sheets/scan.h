// What a document scanner makes of printed pages.
#pragma once

#include "sheets/sheets.h"

namespace sheets {

// `pages` is the joined page image enlarged `zoom` times. Returns the scan, and says in `truth` where the pages lie.
cv::Mat scan(const cv::Mat3b& pages, int zoom, const Design& design, const Scanner& scanner, QvPaperInfo& truth);

}  // namespace sheets
