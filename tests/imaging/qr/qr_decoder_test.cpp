#include "imaging/qr/qr_decoder.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <zint.h>

#include "imaging/qr/qr_layout.h"
#include "imaging/qr/qr_segments.h"
#include "sheets/symbols.h"

namespace {

// In the order in which both encoders count them.
constexpr std::array kLevels = {LWQR_EC_LEVEL_L, LWQR_EC_LEVEL_M, LWQR_EC_LEVEL_Q, LWQR_EC_LEVEL_H};

bool decode(LwqrCode& code, const cv::Mat1b& modules) {
    return lwqrDecodeModules(code, {modules.data, modules.total()}, modules.rows);
}

std::string textOf(const std::vector<char>& data) {
    return {data.begin(), data.end()};
}

// Runs of digits, capitals and bytes, long enough to reach into every block of the version.
std::string payloadFor(int version) {
    std::string text;
    for (int i = 0; std::ssize(text) < 7 + (version - 1) * (version + 6) * 2 / 3; ++i)
        text += "314159265358979 HELLO WORLD $%*+-./: h\xE9llo "[i % 43];
    return text;
}

TEST(QrDecoder, ReadsEveryVersionLevelAndMaskFromTwoEncoders) {
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", level " << level);
            const std::string text = payloadFor(version);
            const int mask = (version + level) % 8;
            LwqrCode code;
            ASSERT_TRUE(decode(code, sheets::qrModules(text, version, level)));
            EXPECT_EQ(textOf(code.data), text);
            ASSERT_TRUE(decode(code, sheets::zintModules(text, BARCODE_QRCODE, {level + 1, version, (mask + 1) << 8})));
            EXPECT_EQ(std::tuple(textOf(code.data), code.version, code.ecLevel, code.mask),
                      std::tuple(text, version, kLevels[level], mask));
        }
    }
}

TEST(QrDecoder, RepairsEachBlockUpToHalfItsParityAndNoFurther) {
    for (const int version : {3, 5, 13, 40}) {
        SCOPED_TRACE(version);
        const std::string text = payloadFor(version);
        const auto [blocks, parity] = lwqrBlockLayout(version, LWQR_EC_LEVEL_Q);
        const std::vector<cv::Point> places = lwqrDataModules(version);
        cv::Mat1b modules = sheets::qrModules(text, version, 2);
        int spoilt = 0;
        const auto spoilNextCodeword = [&] {
            modules(places[8 * spoilt + spoilt % 7]) ^= 1;
            ++spoilt;
        };
        while (spoilt < blocks * (parity / 2))
            spoilNextCodeword();
        LwqrCode code;
        EXPECT_TRUE(decode(code, modules));
        EXPECT_EQ(textOf(code.data), text);

        spoilNextCodeword();
        EXPECT_FALSE(decode(code, modules));
        EXPECT_EQ(code.failedBlocks, 1);
    }
}

TEST(QrDecoder, TrustsTheLessDamagedCopyOfTheFormat) {
    const cv::Mat1b right = sheets::zintModules("42", BARCODE_QRCODE, {1, 1, 1 << 8});
    const cv::Mat1b other = sheets::zintModules("42", BARCODE_QRCODE, {3, 1, 5 << 8});
    const struct {
        bool firstIsOther;
        int firstErrors;
        int secondErrors;
        bool decodes;
    } cases[] = {
        {false, 3, 3, true}, {false, 5, 2, true}, {false, 1, 6, true}, {true, 2, 1, true}, {true, 1, 1, false}};
    for (const auto& c : cases) {
        cv::Mat1b modules = right.clone();
        if (c.firstIsOther)
            other({0, 0, 9, 9}).copyTo(modules({0, 0, 9, 9}));
        modules({0, 8, c.firstErrors, 1}) ^= 1;
        modules({21 - c.secondErrors, 8, c.secondErrors, 1}) ^= 1;
        LwqrCode code;
        EXPECT_EQ(decode(code, modules), c.decodes) << c.firstErrors << " and " << c.secondErrors << " errors";
    }
}

TEST(QrDecoder, RefusesImpossibleSizesAndNoise) {
    cv::RNG rng(1);
    for (const int n : {-3, 0, 17, 21, 22, 45, 177, 181}) {
        std::vector<uint8_t> modules(static_cast<size_t>(n) * n);
        for (uint8_t& dark : modules)
            dark = rng.uniform(0, 2);
        LwqrCode code;
        EXPECT_FALSE(lwqrDecodeModules(code, modules, n)) << n;
        EXPECT_FALSE(lwqrDecodeModules(code, {}, n)) << n;
    }
}

std::vector<uint8_t> packed(std::string bits) {
    std::erase(bits, ' ');
    std::vector<uint8_t> bytes((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); ++i)
        bytes[i / 8] |= (bits[i] - '0') << (7 - i % 8);
    return bytes;
}

TEST(QrSegments, ReadsTheRarerModesAndStopsAtWhatItCannotRead) {
    const std::pair<const char*, std::string_view> cases[] = {
        {"1000 00000010 0110110011111 1101010101010", "\x93\x5F\xE4\xAA"},     // kanji
        {"1101 00000010 0000000000001 0001111000000", "\xA1\xA2\xB0\xA1"},     // Chinese characters
        {"1101 00000001 0000001011111", std::string_view("\xA1\x00", 2)},      // a column past the last
        {"0001 0000000011 1111111111", "023"},                                 // a group above 999
        {"0100 00000001 01000001 0111 00011010 0100 00000001 01000010", "A"},  // a change of character set
        {"0100 00000001 01000001 0100 00000011 01000010", "A"},                // cut short
        {"0100 00000001 01000001 0100", "A"},
        {"", ""},
    };
    for (const auto& [bits, payload] : cases)
        EXPECT_EQ(textOf(lwqrParseSegments(packed(bits), 1)), payload) << bits;
}

}  // namespace
