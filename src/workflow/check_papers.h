// The checking pass: learns from the first sheets of a batch which examination it belongs to.
#pragma once

// Runs on the work-flow thread and closes the wait box. It leads to the examination list, to the check of a
// sheet or straight into the upload.
void qvStartCheck();
