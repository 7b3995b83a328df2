// The operator's requests that fill and empty the batch. They run at once, on the user-interface thread;
// one made in the wrong work step is only logged.
#pragma once

#include <string>
#include <vector>

// Returns how many files were new to the batch. `temporary` opens a new batch for them.
int qvAddPapers(const std::vector<std::wstring>& files, const std::wstring& folder, bool temporary);
void qvAddPaperFolder(const std::wstring& folder);

// Accepted in every step. During an upload the sheet joins the run.
void qvAddScannedPaper(const std::wstring& path);

// After a finished upload: start afresh, either empty or with the sheets that were not uploaded.
void qvNewTask();
void qvReAddFailedPapers();

// No job of the batch may be running. Scans that never took part in an upload are set aside, not deleted.
void qvClearTask();
