// The whole program but for its window: the real work flow and engine, a recorder, the stand-in service and bucket,
// and folders of its own. Change `config`, call start(), then act as the operator. Only one may exist at a time.
#pragma once

#include <map>

#include "settings/config.h"
#include "sheets/sheets.h"
#include "support/recorder_window.h"
#include "support/scoped_env.h"
#include "support/stand_in_bucket.h"
#include "support/stand_in_service.h"
#include "support/temp_folder.h"

class WholeRun {
public:
    WholeRun();
    ~WholeRun();
    WholeRun(const WholeRun&) = delete;
    WholeRun& operator=(const WholeRun&) = delete;

    // Starts up until sheets can be added. False when start-up stops short of that.
    [[nodiscard]] bool start();
    // start() may follow again.
    void shutDown();

    // Writes "001.jpg" and so on into the folder, each sheet by another pupil, and returns their truths.
    std::vector<QvPaperInfo> writeSheets(const std::wstring& folder, const sheets::Design& design, int count);
    // A page without print, which nothing can recognise.
    void writeBlankSheet(const std::wstring& path);
    // Writes an image that must not get lost.
    void writeImage(const std::wstring& path, const std::string& bytes);

    // Adds the folder and presses "next".
    [[nodiscard]] bool check(const std::wstring& folder);
    // Starts the upload, or retries it, and waits for its end.
    [[nodiscard]] bool upload(bool retry = false);
    [[nodiscard]] bool waitForFinish();

    // The images in a sub-folder of that name, in any batch.
    std::vector<std::wstring> imagesIn(const std::wstring& subFolder) const;

    // Breaches of the rule that holds once an upload has started, whatever fails: each image written above lies in
    // the program's folders exactly once and undamaged, and among the uploaded only if bucket and service have it.
    std::vector<std::string> faults() const;

    TempFolder root;
    const std::wstring input = root / L"input/";  // outside the program's folders

private:
    ScopedEnv userSettings_;

public:
    StandInService service;
    StandInBucket bucket;
    RecorderWindow window;
    QvConfig config;

private:
    std::vector<std::wstring> storedImages() const;

    bool running_ = false;
    unsigned pupils_ = 0;
    std::map<std::string, std::wstring> written_;  // paths by digest
};
