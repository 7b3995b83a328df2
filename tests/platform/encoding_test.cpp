#include "platform/encoding.h"

#include <gtest/gtest.h>

#include "platform/percent_encoding.h"

using namespace std::string_literals;

TEST(Encoding, WritesEachCodePageAndReadsItBack) {
    const std::wstring text = L"a真\U00020000";
    EXPECT_EQ(lwWstringToUtf8(text), "a\xE7\x9C\x9F\xF0\xA0\x80\x80");
    EXPECT_EQ(lwWstringToAnsi(text), "a\xD5\xE6\x95\x32\x82\x36");
    EXPECT_EQ(lwWstringToUtf16Le(text), "a\0\x1F\x77\x40\xD8\x00\xDC"s);
    EXPECT_EQ(lwUtf8ToWstring(lwWstringToUtf8(text)), text);
    EXPECT_EQ(lwAnsiToWstring(lwWstringToAnsi(text)), text);
}

TEST(Encoding, BrokenBytesAreReplacedInTextsButKeptInPaths) {
    for (const std::string bytes : {"\xD5\xE6", "\xC0\xAF", "\xED\xA0\x80", "\xE7\x9C", "\xF4\x90\x80\x80"}) {
        EXPECT_FALSE(lwIsUtf8(bytes));
        EXPECT_EQ(lwUtf8ToWstring(bytes + "/"), std::wstring(bytes.size(), L'\uFFFD') + L"/");
        EXPECT_EQ(lwNativePath(lwFromNativePath(bytes)), bytes);
        EXPECT_TRUE(lwIsUtf8(lwWstringToUtf8(lwFromNativePath(bytes))));
    }
    EXPECT_EQ(lwAnsiToWstring("a\xD5"), L"a\uFFFD");
}

TEST(PercentEncoding, EscapesAllButTheUnreservedAndLeavesStrayPercentSigns) {
    EXPECT_EQ(lwPercentEncode("卷 a+b&c/~"), "%E5%8D%B7%20a%2Bb%26c%2F~");
    EXPECT_EQ(lwPercentDecode("%E5%8d%B7+%zz%-1%4"), "卷+%zz%-1%4");
}
