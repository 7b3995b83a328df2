#include "assistant/route_test.h"

#include "foundation/text.h"
#include "foundation/timer.h"

namespace {

constexpr wchar_t kPayloadName[] = L"route_test.bin";
constexpr char kObjectKey[] = "test/libeay32.dll";
constexpr double kQuickEnoughSeconds = 3;
constexpr double kHopelessSeconds = 1000;

// Tighter than an upload's own limits, so that a bad route is given up soon.
constexpr int kConnectSeconds = 3;
constexpr int kMinBytesPerSecond = 51200;
constexpr int kTooSlowSeconds = 3;

void measure(QvLineTestEntry& entry) {
    const LwTimer timer = LwTimer::started();
    AliyunOssStatus status;
    if (! AliyunOss(entry.options).putObjectFromFile(qvGetModuleFolder() + kPayloadName, kObjectKey, &status))
        entry.error = lwUtf8ToWstring(status.errorCode + ", " + status.errorMessage);
    entry.elapsedSeconds = timer.elapsed();
}

}  // namespace

QvLineTestEntries qvAssistantLoadEndpoints(const QvBuildSettings& site) {
    QvLineTestEntries entries;
    for (const QvStorageRoute& route : site.storageRoutes) {
        entries.push_back({.options = {.endPoint = route.endPoint,
                                       .accessKeyId = site.accessKeyId,
                                       .accessKeySecret = site.accessKeySecret,
                                       .bucket = route.bucket,
                                       .region = site.storageRegion,
                                       .connectTimeout = kConnectSeconds,
                                       .speedLimit = kMinBytesPerSecond,
                                       .speedTime = kTooSlowSeconds}});
    }
    return entries;
}

QvLineTestEntries qvAssistantLineTest(QvLineTestEntries entries, bool finishWhenFound,
                                      const std::function<void(const QvLineTestEntries&)>& onProgress) {
    QvLineTestEntry* best = nullptr;
    for (QvLineTestEntry& entry : entries) {
        measure(entry);
        onProgress(entries);
        if (! entry.error.empty() || entry.elapsedSeconds >= (best ? best->elapsedSeconds : kHopelessSeconds))
            continue;
        best = &entry;
        if (finishWhenFound && entry.elapsedSeconds < kQuickEnoughSeconds)
            break;
    }
    if (best)
        best->selected = true;
    return entries;
}
