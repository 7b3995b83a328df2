#include <gmock/gmock.h>

#include <climits>

#include "foundation/json.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/time.h"
#include "support/captured_log.h"
#include "support/scoped_env.h"

using testing::MatchesRegex;

TEST(Log, WritesStampedUtf16LinesAndCutsOnlyFormattedOnes) {
    const CapturedLog log;
    const std::wstring longText(5000, L'卷');
    qvLogf(L"%s %03d %.2f", L"耗时", 7, 0.5);
    EXPECT_THAT(lwWstringToUtf8(log.text()),
                MatchesRegex("\\[thread:[0-9a-f]{8}\\]\\[[0-9-]{10} [0-9:]{8}\\.[0-9]{3}\\]耗时 007 0.50\r\n"));
    EXPECT_EQ(lwReadFile(qvGetLogFile())->substr(0, 4), std::string("\xFF\xFE[\0", 4));

    qvLogf(L"%s", longText);
    EXPECT_FALSE(log.contains(longText));
    qvLog(longText);
    EXPECT_TRUE(log.contains(longText));
}

// Literal formats are checked as the program is built. The first two fit their arguments; a call with any of the
// others would not build, as format_misfit.cpp shows.
static_assert(qvFormatFits<wchar_t, wchar_t[3], std::wstring, int, unsigned, double, void*>(L"%-6s%s%03d%%%x %.2f %p"));
enum Unit { kPixels };
static_assert(qvFormatFits<char, int, std::size_t, Unit, char>("%*zu %d%c"));
static_assert(! qvFormatFits<wchar_t, std::wstring>(L"%d"));
static_assert(! qvFormatFits<wchar_t, int>(L"%s"));
static_assert(! qvFormatFits<wchar_t, int>(L"%.1f"));
static_assert(! qvFormatFits<wchar_t, double>(L"%*f"));
static_assert(! qvFormatFits<wchar_t, int>(L"%d %d"));
static_assert(! qvFormatFits<wchar_t, int, int>(L"%d"));
static_assert(! qvFormatFits<wchar_t, int>(L"%n"));
static_assert(! qvFormatFits<wchar_t, int>(L"%d%"));

TEST(Format, WritesARunTimeFormatThatDoesNotFitAsItStands) {
    const std::pair<std::wstring, std::wstring> cases[] = {{L"第%d题 %s", L"第7题 卷"},
                                                           {L"第%s题", L"第%s题"},
                                                           {L"%d %d %s", L"%d %d %s"},
                                                           {L"%d%", L"%d%"},
                                                           {L"%n%d", L"%n%d"}};
    const CapturedLog log;
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(qvFormatWstring(qvRuntimeFormat(format), 7, L"卷"), expected);
        EXPECT_NO_THROW(qvLogf(qvRuntimeFormat(format), 7, L"卷"));
        EXPECT_TRUE(log.contains(expected + L"\r\n"));
    }
    EXPECT_EQ(qvFormatString(qvRuntimeFormat("%s"), 7), "%s");
}

TEST(Time, TextsAreLocalAndNamesNeverRepeat) {
    const ScopedEnv zone("TZ", "CST-8");
    tzset();
    EXPECT_EQ(qvMsToDateTimeText(999), L"1970-01-01 08:00:00");
    EXPECT_THAT(lwWstringToUtf8(qvUniqueName()), MatchesRegex("[0-9]{8}-[0-9]{6}_[0-9]{3}_[0-9]+"));
    EXPECT_NE(qvUniqueName(), qvUniqueName());
}

TEST(Paths, AreCutAtTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(lwFileName(L"a\\b/c.d.jpg"), L"c.d.jpg");
    EXPECT_EQ(lwFileName("a/b\\c"), "c");
    EXPECT_EQ(lwDirName(L"a/b/c"), L"a/b/");
    EXPECT_EQ(lwDirName(L"c"), L"");
    EXPECT_EQ(lwFileStem(L"a.b/c.d.jpg"), L"c.d");
    EXPECT_EQ(lwFileExtension(L"a.b/c"), L"");
}

TEST(Json, GettersTolerateWhateverIsAtThePath) {
    Json::Value root;
    ASSERT_TRUE(lwJsonParse(R"({"list": [1, 2, {"name": "42x"}], "null": null, "yes": true, "real": " +2.5",
                                "big": 5000000000, "digits": "99999999999999999999"})",
                            root));
    struct Case {
        const char* path;
        int asInt;
        std::int64_t asInt64;
        double asDouble;
        const char* asString;
    };
    const Case cases[] = {
        {"list[2].name", 42, 42, 42, "42x"},
        {".list.[2]name", 42, 42, 42, "42x"},
        {"list[1]", 2, 2, 2, "2"},
        {"list[3]", 0, 0, -1, "none"},
        {"list[4294967297]", 0, 0, -1, "none"},
        {"list.1", 0, 0, -1, "none"},
        {"list", 0, 0, -1, "none"},
        {"yes.below", 0, 0, -1, "none"},
        {"null", 0, 0, 0, ""},
        {"yes", 1, 1, 1, "true"},
        {"real", 2, 2, 2.5, " +2.5"},
        {"big", 0, 5'000'000'000, 5e9, "5000000000"},
        {"digits", INT_MAX, INT64_MAX, 1e20, "99999999999999999999"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.path);
        EXPECT_EQ(lwJsonGetInt(root, expected.path), expected.asInt);
        EXPECT_EQ(lwJsonGetInt64(root, expected.path), expected.asInt64);
        EXPECT_EQ(lwJsonGetDouble(root, expected.path, -1), expected.asDouble);
        EXPECT_EQ(lwJsonGetString(root, expected.path, "none"), expected.asString);
    }
    EXPECT_EQ(lwJsonWrite(root["list"]), R"([1,2,{"name":"42x"}])");
    EXPECT_FALSE(lwJsonParse(std::string(5000, '['), root));
}
