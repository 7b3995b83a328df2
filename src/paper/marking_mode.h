// How an examination is marked, which decides what is read from its sheets.
#pragma once

enum QV_MARKING_MODE : int {
    QV_MARKING_MODE_AUTO = 0,                 // a QR paper number means a form, any other a marked paper
    QV_MARKING_MODE_UNSET = 1,                // paper number and identity only
    QV_MARKING_MODE_TRACED = 2,               // marked on paper: also score boxes and correction symbols
    QV_MARKING_MODE_TRACELESS = 3,            // to be marked on screen
    QV_MARKING_MODE_ERROR_REGISTRY_FORM = 4,  // homework form: error strips in place of questions
};
