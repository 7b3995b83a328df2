// The object-storage client. It holds no connection between calls and repeats nothing. Keys are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "platform/oss_protocol.h"

struct AliyunOssOptions {
    std::string endPoint;  // a host, after "http://" or "https://"; http without either
    std::string accessKeyId;
    std::string accessKeySecret;
    std::string bucket;
    std::string region;        // used where the host does not name one
    int connectTimeout = 10;   // seconds
    int dnsCacheTimeout = 60;  // seconds
    int speedLimit = 1024;     // a transfer fails below this many bytes a second ...
    int speedTime = 15;        // ... for this many seconds
};

class AliyunOss {
public:
    explicit AliyunOss(AliyunOssOptions options);

    bool putObjectFromFile(const std::wstring& path, const std::string& key, AliyunOssStatus* status = nullptr) const;
    bool getObjectToFile(const std::string& key, const std::wstring& path, AliyunOssStatus* status = nullptr) const;

    // One page of up to 1000 objects after the marker.
    bool listObjects(LwOssListing& page, const std::string& prefix, const std::string& delimiter,
                     const std::string& marker, AliyunOssStatus* status = nullptr) const;

    // On failure the list keeps the pages that did arrive.
    bool listAllObjects(std::vector<AliyunOssObject>& objects, const std::string& prefix, const std::string& delimiter,
                        AliyunOssStatus* status = nullptr) const;

    // Always an http URL, whatever the end point's scheme.
    std::string objectUrl(const std::string& key) const;

    // The key stays percent-encoded. Each output may be null.
    static bool parseObjectUrl(const std::string& url, std::string* host, std::string* bucket, std::string* key);

    // The URL under which the storage service gives a cropped, then turned, view of a stored image.
    static std::string imageProcessUrl(const std::string& url, int x, int y, int width, int height, int rotation);

private:
    AliyunOssOptions options_;
};
