#include "service/download.h"

#include "foundation/curl_http.h"
#include "foundation/text.h"

namespace {

int reportProgress(void* options, curl_off_t total, curl_off_t received, curl_off_t /*toSend*/, curl_off_t /*sent*/) {
    static_cast<const QvDownloadOptions*>(options)->onProgress(received, total);
    return 0;
}

}  // namespace

CURLcode qvDownload(const std::string& url, const std::wstring& path, const QvDownloadOptions& options) {
    CurlHttp http;
    // The URL comes from the service, so one that libcurl refuses is a failed download, not a failed check.
    if (const CURLcode refused = http.setOption(CURLOPT_URL, url.c_str()); refused != CURLE_OK)
        return refused;
    http.setOption(CURLOPT_TIMEOUT, static_cast<long>(options.timeLimit.count()));
    http.setOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.idleLimit.count()));
    http.setOption(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.idleLimit.count()));
    http.setOption(CURLOPT_LOW_SPEED_LIMIT, 1L);
    if (options.onProgress) {
        http.setOption(CURLOPT_XFERINFOFUNCTION, reportProgress);
        http.setOption(CURLOPT_XFERINFODATA, &options);
        http.setOption(CURLOPT_NOPROGRESS, 0L);
    }
    return http.downloadFile(path);
}

std::wstring qvCurlErrorText(CURLcode code) {
    return lwUtf8ToWstring(curl_easy_strerror(code));
}
