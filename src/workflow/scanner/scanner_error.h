// What can go wrong with a scan, and how the operator is told.
#pragma once

enum QV_SCANNER_ERROR : int {
    QV_SCANNER_ERROR_NONE = 0,
    QV_SCANNER_ERROR_DSM = 1,
    QV_SCANNER_ERROR_SELECT = 2,  // the operator's own doing, so it has no text
    QV_SCANNER_ERROR_NO_SOURCE = 3,
    QV_SCANNER_ERROR_OPEN_SOURCE = 4,
    QV_SCANNER_ERROR_TRANSFER = 5,
    QV_SCANNER_ERROR_STITCH = 6,
};

// Logs the error's text and shows it in a box. From any thread.
void qvPostScannerError(QV_SCANNER_ERROR error);
