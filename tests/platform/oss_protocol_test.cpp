#include "platform/oss_protocol.h"

#include <gtest/gtest.h>

TEST(OssProtocol, ReproducesTheKnownSignatures) {
    constexpr std::int64_t kDecember3 = 1'701'605'532'000;
    constexpr std::int64_t kMarch5 = 1'709'597'229'000;
    struct Case {
        std::int64_t timeMs;
        LwOssRequest request;
        std::string ending;
    };
    Case cases[] = {
        {kDecember3,
         {.method = "PUT",
          .key = "exampleobject",
          .headers = {{"content-md5", "eB5eJF1ptWaXm4bijSPyxw"},
                      {"content-type", "text/html"},
                      {"x-oss-meta-author", "alice"},
                      {"x-oss-meta-magic", " abracadabra "},
                      {"user-agent", "not signed"},
                      {"host", "examplebucket.oss-cn-hangzhou.aliyuncs.com"}},
          .additionalHeaders = {"host"}},
         "20231203/cn-hangzhou/oss/aliyun_v4_request,AdditionalHeaders=host,"
         "Signature=4b663e424d2db9967401ff6ce1c86f8c83cabd77d9908475239d9110642c63fa"},
        {kMarch5,
         {.method = "PUT", .key = "202403/S01/yh/卷 1*.jpg", .headers = {{"content-type", "image/jpeg"}}},
         "20240305/cn-hangzhou/oss/aliyun_v4_request,"
         "Signature=194dc80fd0b7accf4202ceb535957e2aea23c05c47ca153c368a731f109e8637"},
        {kMarch5,
         {.method = "GET", .query = {{"max-keys", "1000"}, {"prefix", "error/202403/"}}},
         "20240305/cn-hangzhou/oss/aliyun_v4_request,"
         "Signature=bd5a38f8636bdc561efb5b62acfd9444cbf9b9fca5bde15ff9ad763fae82f43c"},
    };
    for (auto& [timeMs, request, ending] : cases) {
        request.bucket = "examplebucket";
        lwOssStamp(request, timeMs);
        EXPECT_EQ(lwOssAuthorization(request, {"accesskeyid", "accesskeysecret", "cn-hangzhou"}),
                  "OSS4-HMAC-SHA256 Credential=accesskeyid/" + ending);
    }
}

TEST(OssProtocol, TakesTheRegionFromTheHost) {
    EXPECT_EQ(lwOssRegionOfHost("oss-cn-hangzhou.example.com"), "cn-hangzhou");
    EXPECT_EQ(lwOssRegionOfHost("oss-cn-beijing-internal.example.com"), "cn-beijing");
    EXPECT_EQ(lwOssRegionOfHost("storage.example.com"), "");
}
