#include <gmock/gmock.h>

#include "foundation/aliyun_oss.h"
#include "foundation/curl_http.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "support/stand_in_bucket.h"
#include "support/temp_folder.h"

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class Storage : public testing::Test {
protected:
    std::vector<std::wstring> downloads() const {
        std::vector<std::wstring> files;
        lwListFiles(files, target.path(), L"*");
        return files;
    }

    CURLcode download(const std::string& url, const std::wstring& name = L"file") const {
        CurlHttp http;
        http.setOption(CURLOPT_URL, url.c_str());
        return http.downloadFile(target / name);
    }

    StandInBucket bucket;
    const AliyunOss oss{bucket.options()};
    const TempFolder source;
    const TempFolder target;
    const std::string bytes = std::string(2 << 20, '\0') + "end";
    const std::wstring sheet = source.write(L"卷.jpg", bytes);
    AliyunOssStatus status;
};

}  // namespace

TEST_F(Storage, AnObjectComesBackByKeyAndByUrl) {
    const std::string key = "202403/S01/../卷 1*+%?#.jpg";
    ASSERT_TRUE(oss.putObjectFromFile(sheet, key, &status)) << status.errorCode;
    EXPECT_FALSE(status.requestId.empty());
    EXPECT_EQ(bucket.keys(), std::vector{key});
    ASSERT_TRUE(oss.getObjectToFile(key, target / L"copy"));
    EXPECT_TRUE(lwReadFile(target / L"copy") == bytes);

    bucket.put("a b/卷*.jpg", "picture");
    EXPECT_EQ(download(oss.objectUrl("a b/卷*.jpg")), CURLE_OK);
    EXPECT_EQ(lwReadFile(target / L"file"), "picture");
}

TEST_F(Storage, AFailedPutSaysWhy) {
    const StandInBucket untrusted(LoopbackServer::Security::SelfSignedTls);
    const auto failure = [&](auto change, const std::wstring& path) {
        AliyunOssOptions options = bucket.options();
        change(options);
        EXPECT_FALSE(AliyunOss(options).putObjectFromFile(path, "key", &status));
        return qvFormatString("%d %s, %s", status.code, status.errorCode, status.errorMessage);
    };
    EXPECT_THAT(failure([](auto& o) { o.accessKeySecret += "x"; }, sheet), HasSubstr("403 SignatureDoesNotMatch"));
    EXPECT_THAT(failure([](auto& o) { o.endPoint = deadHost(); }, sheet), HasSubstr("-1 HttpIoError"));
    EXPECT_THAT(failure([&](auto& o) { o = untrusted.options(); }, sheet), HasSubstr("certificate"));
    EXPECT_THAT(failure([](auto&) {}, source / L"missing"), HasSubstr("-1 OpenFileFail"));
    bucket.setFaultPlan(failNext(1, Fault::Stall));
    EXPECT_THAT(failure([](auto& o) { o.speedTime = 1; }, source.write(L"small", "x")), HasSubstr("Timeout"));
    EXPECT_THAT(bucket.keys(), IsEmpty());
    EXPECT_THAT(untrusted.keys(), IsEmpty());
}

TEST_F(Storage, AFailedDownloadLeavesNoFile) {
    bucket.put("key", bytes);
    EXPECT_FALSE(oss.getObjectToFile("missing", target / L"file", &status));
    EXPECT_EQ(status.errorCode, "NoSuchKey");
    for (const Fault fault : {Fault::Refuse, Fault::Html, Fault::Drop, Fault::DropReply}) {
        bucket.setFaultPlan(failNext(1, fault));
        EXPECT_FALSE(oss.getObjectToFile("key", target / L"file"));
    }
    EXPECT_EQ(download(oss.objectUrl("missing")), CURLE_HTTP_RETURNED_ERROR);
    EXPECT_EQ(download(oss.objectUrl("key"), L"no/folder"), CURLE_WRITE_ERROR);
    EXPECT_EQ(download("file://" + lwNativePath(sheet)), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_THAT(downloads(), IsEmpty());
}

TEST_F(Storage, ListsEveryPageUnderAPrefix) {
    for (int i = 0; i < 2500; ++i)
        bucket.put(qvFormatString("error/卷 &/%04d.jpg", i), "12345");
    bucket.put("other.jpg", "");
    std::atomic<int> calls = 0;
    bucket.setFaultPlan([&](const HttpRequest&) { return ++calls, Fault::None; });

    std::vector<AliyunOssObject> objects;
    ASSERT_TRUE(oss.listAllObjects(objects, "error/卷 &/", ""));
    ASSERT_EQ(objects.size(), 2500U);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(objects.back().key, "error/卷 &/2499.jpg");
    EXPECT_EQ(objects.back().size, "5");
}

TEST_F(Storage, AListingThatIsNoneOrNeverEndsFails) {
    for (const std::string reply : {"<html/>",
                                    "<ListBucketResult><IsTruncated>true</IsTruncated>"
                                    "<NextMarker>a</NextMarker></ListBucketResult>"}) {
        const LoopbackServer server([&](const HttpRequest&) { return HttpReply{.body = reply}; });
        std::vector<AliyunOssObject> objects;
        EXPECT_FALSE(AliyunOss({.endPoint = server.host(), .bucket = "b"}).listAllObjects(objects, "", ""));
    }
}

TEST(StorageUrls, AreBuiltAndTakenApart) {
    const std::string url = AliyunOss({.endPoint = "https://oss.example.com/", .bucket = "b"}).objectUrl("a/卷 *~.jpg");
    EXPECT_EQ(url, "http://b.oss.example.com/a/%E5%8D%B7%20*%7E.jpg");
    std::string host;
    std::string bucket;
    std::string key;
    ASSERT_TRUE(AliyunOss::parseObjectUrl(url, &host, &bucket, &key));
    EXPECT_EQ(bucket + " " + host + " " + key, "b oss.example.com a/%E5%8D%B7%20*%7E.jpg");
    EXPECT_FALSE(AliyunOss::parseObjectUrl("http://b.host", nullptr, nullptr, nullptr));
    host = key = "kept";
    EXPECT_FALSE(AliyunOss::parseObjectUrl("b2.host", &host, &bucket, &key));
    EXPECT_EQ(bucket + " " + host + " " + key, "b2 kept kept");
    EXPECT_FALSE(AliyunOss::parseObjectUrl("http://host/a", &host, &bucket, &key));
    EXPECT_EQ(bucket, "b2");
    EXPECT_EQ(AliyunOss::imageProcessUrl("u", 1, 2, 3, 4, 0), "u?x-oss-process=image/crop,x_1,y_2,w_3,h_4");
    EXPECT_EQ(AliyunOss::imageProcessUrl("u", 1, 2, 3, 4, 90), "u?x-oss-process=image/crop,x_1,y_2,w_3,h_4/rotate,90");
}
