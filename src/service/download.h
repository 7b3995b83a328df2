// Fetches any URL into a file, on a handle of its own, so any thread may do so without a connection.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <string>

struct QvDownloadOptions {
    std::chrono::seconds timeLimit;
    std::chrono::seconds idleLimit{30};                                          // for which nothing at all may arrive
    std::function<void(curl_off_t received, curl_off_t total)> onProgress = {};  // the total is 0 while unknown
};

// An HTTP error page is a failure. No file is left after one.
CURLcode qvDownload(const std::string& url, const std::wstring& path, const QvDownloadOptions& options);

std::wstring qvCurlErrorText(CURLcode code);
