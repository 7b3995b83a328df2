// The answer of the version check.
#pragma once

#include <string>
#include <vector>

enum QV_UPDATE_MODE : int {
    QV_UPDATE_MODE_NONE = 0,
    QV_UPDATE_MODE_OPTIONAL = 1,
    QV_UPDATE_MODE_FORCED = 2,
};

struct QvVersionInfo {
    QV_UPDATE_MODE updateMode = QV_UPDATE_MODE_NONE;
    std::string url;  // of the installer
    std::wstring version;
    std::wstring content;  // release notes
};

// "3.0.10" gives {3, 0, 10}; a piece without leading digits counts as 0.
std::vector<int> qvVersionNumbers(const std::wstring& version);

// Number by number, the shorter padded with zeros: "3.0.10" is newer than this program's "3.0.9.7", "3.0.9" is not.
bool qvIsNewerThanOwn(const std::wstring& version);
