// The object-storage wire protocol as pure functions: version 4 signatures and the XML replies.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AliyunOssStatus {
    int code = 0;  // the HTTP status; 0 or negative when no whole reply arrived
    std::string requestId;
    std::string errorCode;
    std::string errorMessage;
};

struct AliyunOssObject {
    std::string key;
    std::string lastModified;
    std::string etag;
    std::string size;
    std::string ownerId;
    std::string ownerDisplayName;
};

struct LwOssListing {
    std::vector<AliyunOssObject> objects;
    bool truncated = false;
    std::string nextMarker;
};

struct LwOssCredentials {
    std::string accessKeyId;
    std::string accessKeySecret;
    std::string region;
};

struct LwOssRequest {
    std::string method;
    std::string bucket;
    std::string key;  // empty for a listing
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // by lower-case name
    std::vector<std::string> additionalHeaders;  // names that are signed although they need not be
};

// Adds the two headers that every request carries.
void lwOssStamp(LwOssRequest& request, std::int64_t nowMs);

// The value of the Authorization header of a stamped request.
std::string lwOssAuthorization(const LwOssRequest& request, const LwOssCredentials& credentials);

// The encoded path and query, from the leading "/".
std::string lwOssTarget(const LwOssRequest& request);

// The NAME of a host "oss-NAME[-internal].…"; empty for any other.
std::string lwOssRegionOfHost(std::string_view host);

std::string lwOssContentType(std::string_view name);

std::optional<LwOssListing> lwOssParseListing(std::string_view xml);

// Copies what an Error document says; any other text changes nothing.
void lwOssParseError(std::string_view xml, AliyunOssStatus& status);
