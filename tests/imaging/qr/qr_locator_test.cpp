#include "imaging/qr/qr_locator.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <ctime>
#include <set>

#include "sheets/symbols.h"

namespace {

std::vector<LwqrCode> read(const cv::Mat& image) {
    std::vector<LwqrFinder> finders;
    std::vector<LwqrCode> codes;
    lwqrFindCodes(finders, image);
    lwqrDecodeCodes(codes, finders, image);
    return codes;
}

using Texts = std::multiset<std::string>;

Texts textsIn(const cv::Mat& image) {
    Texts texts;
    for (const LwqrCode& code : read(image))
        texts.emplace(code.data.begin(), code.data.end());
    return texts;
}

cv::Mat1b picture(const std::string& text, int version, int modulePixels, double degrees = 0) {
    const cv::Mat1b modules = sheets::qrModules(text, version, 2);
    return sheets::symbolPicture(modules, {modulePixels, modulePixels}, modules.size() * modulePixels * 3 / 2, degrees);
}

TEST(QrLocator, ReadsEveryVersionAtEveryQuarterTurn) {
    cv::RNG rng(1);
    for (int version = 1; version <= 40; ++version) {
        std::string text(version * (version + 7) * 3 / 4, ' ');
        std::ranges::generate(text, [&] { return static_cast<char>(rng.uniform(1, 256)); });
        EXPECT_EQ(textsIn(picture(text, version, 4, 90 * version)), Texts{text}) << "version " << version;
    }
}

TEST(QrLocator, GivesTheCornersInTheSymbolsOwnOrderAtAnyAngle) {
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const cv::Mat1b image = picture("EXAM2026", 2, 6, degrees);
        const std::vector<LwqrCode> codes = read(image);
        ASSERT_EQ(codes.size(), 1U) << degrees << " degrees";
        std::array<cv::Point2f, 4> fromBottomLeft;
        cv::RotatedRect(cv::Point2f(image.size()) / 2, {150, 150}, static_cast<float>(degrees))
            .points(fromBottomLeft.data());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(cv::Point2f(codes[0].corners[i]) - fromBottomLeft[(i + 1) % 4]), 4)
                << degrees << " degrees";
    }
}

TEST(QrLocator, ReadsDamagedSymbols) {
    using Damage = void (*)(cv::Mat&);
    const std::pair<const char*, Damage> cases[] = {
        {"blurred", [](cv::Mat& image) { cv::GaussianBlur(image, image, {}, 1.5); }},
        {"faded", [](cv::Mat& image) { image = image * 0.3 + 150; }},
        {"blotted",
         [](cv::Mat& image) {
             cv::circle(image, {150, 150}, 20, 0, cv::FILLED);
         }},
        {"scratched",
         [](cv::Mat& image) {
             cv::line(image, {110, 40}, {200, 190}, 255, 3);
         }},
        {"squeezed", [](cv::Mat& image) { cv::resize(image, image, {}, 1, 0.7, cv::INTER_AREA); }},
        {"in colour", [](cv::Mat& image) { cv::cvtColor(image, image, cv::COLOR_GRAY2BGR); }},
        {"cut to its edges",
         [](cv::Mat& image) {
             image = image({43, 43, 174, 174});
         }},
        {"in perspective",
         [](cv::Mat& image) {
             const cv::Matx33d tilt(1, 0, 0, 0, 1, 0, 4e-4, 3e-4, 1);
             cv::warpPerspective(image, image, tilt, image.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
         }},
    };
    for (const auto& [name, damage] : cases) {
        cv::Mat image = picture("Q20240117", 3, 6);
        damage(image);
        EXPECT_EQ(textsIn(image), Texts{"Q20240117"}) << name;
    }
}

TEST(QrLocator, ReportsEachOfTwoNeighboursOnce) {
    cv::Mat both;
    cv::hconcat(picture("left", 1, 4), picture("right", 1, 4), both);
    EXPECT_EQ(textsIn(both), (Texts{"left", "right"}));
}

TEST(QrLocator, ReadsASymbolAmongHundredsOfLookAlikesWithinSeconds) {
    cv::Mat1b box(40, 40, uchar{255});
    picture("0", 1, 4)({21, 21, 28, 28}).copyTo(box({6, 6, 28, 28}));
    cv::Mat form = cv::repeat(box, 18, 18);
    const cv::Mat1b symbol = picture("EXAM2026", 1, 4);
    form({280, 280, 160, 160}) = 255;
    symbol.copyTo(form({{297, 297}, symbol.size()}));
    std::vector<LwqrFinder> finders;
    lwqrFindCodes(finders, form);
    ASSERT_GT(finders.size(), 300U);
    const std::clock_t start = std::clock();
    EXPECT_EQ(textsIn(form), Texts{"EXAM2026"});
    EXPECT_LT(std::clock() - start, 20 * CLOCKS_PER_SEC);
}

TEST(QrLocator, FindsNothingWhereNothingCanBeRead) {
    cv::Mat1b noise(300, 300);
    cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat1b wiped = picture("20240117", 1, 4);
    wiped({55, 55, 50, 50}) = 255;
    for (const cv::Mat1b& image : {noise, wiped, cv::Mat1b(1, 1, uchar{0}), cv::Mat1b(99, 99, uchar{0})})
        EXPECT_EQ(textsIn(image), Texts{}) << image.size();
}

}  // namespace
