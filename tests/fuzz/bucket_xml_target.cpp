// The bucket's listings and error documents, and the request that a listing's marker and keys go into next.
#include "foundation/check.h"
#include "fuzz/fuzz_target.h"
#include "platform/oss_protocol.h"

namespace {

void requestNext(const std::string& key, const std::string& marker) {
    LwOssRequest request{.method = "GET", .bucket = "bucket", .key = key, .query = {{"marker", marker}}};
    lwOssStamp(request, 0);
    lwOssAuthorization(request, {"id", "secret", "region"});
    lwOssContentType(key);
    // Any of these would end the request line early.
    QV_ASSERT(lwOssTarget(request).find_first_of(" \r\n#") == std::string::npos);
}

void run(const std::string& input) {
    const std::vector<char> block(input.begin(), input.end());
    const std::string_view xml(block.data(), block.size());
    AliyunOssStatus status;
    lwOssParseError(xml, status);
    if (const std::optional<LwOssListing> listing = lwOssParseListing(xml))
        requestNext(listing->objects.empty() ? "" : listing->objects.back().key, listing->nextMarker);
}

std::vector<std::string> seeds() {
    return {R"(<?xml version="1.0" encoding="UTF-8"?><ListBucketResult xmlns="x"><IsTruncated>true</IsTruncated>)"
            "<NextMarker>a&amp;b&#x4E2D;</NextMarker><!-- note --><Contents><Key><![CDATA[error/答题卡 1.jpg]]></Key>"
            "<LastModified>2026-01-01T00:00:00.000Z</LastModified><ETag>&quot;5B3C&quot;</ETag><Size>344606</Size>"
            "<Owner><ID>1</ID><DisplayName>school</DisplayName></Owner></Contents><Contents/></ListBucketResult>",
            "<!DOCTYPE Error [<!ENTITY e 'x'>]><Error><Code>AccessDenied</Code><Message>no &e;</Message>"
            "<RequestId>5C3D</RequestId></Error>"};
}

}  // namespace

const FuzzTarget kBucketXmlTarget{"bucket_xml", run, seeds};
