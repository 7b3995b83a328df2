// Times an upload through each known storage route, to find the fastest that works.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/aliyun_oss.h"
#include "settings/build_settings.h"

struct QvLineTestEntry {
    AliyunOssOptions options;
    double elapsedSeconds = -1;  // negative: not measured
    bool selected = false;
    std::wstring error;  // empty when the upload worked
};

using QvLineTestEntries = std::vector<QvLineTestEntry>;

QvLineTestEntries qvAssistantLoadEndpoints(const QvBuildSettings& site);

// Returns the entries measured, with the winner selected, and reports them after each route on the way. With
// finishWhenFound, the first route that is quick enough ends the test.
QvLineTestEntries qvAssistantLineTest(QvLineTestEntries entries, bool finishWhenFound,
                                      const std::function<void(const QvLineTestEntries&)>& onProgress);
