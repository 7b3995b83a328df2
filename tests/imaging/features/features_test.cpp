#include <gtest/gtest.h>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <span>

#include "imaging/features/brief.h"
#include "imaging/features/directions.h"
#include "imaging/features/nearest_descriptors.h"
#include "imaging/features/surf.h"
#include "imaging/image_helpers.h"

namespace {

constexpr int kSide = 500;

// Letters of many sizes, strewn so that no two places look alike.
cv::Mat strewnPrint() {
    cv::Mat page(kSide, kSide, CV_8UC1, cv::Scalar(235));
    cv::RNG random(1);
    for (int i = 0; i < 160; ++i) {
        const cv::Point at{random.uniform(110, 370), random.uniform(130, 390)};
        cv::putText(page, {static_cast<char>('A' + i % 26)}, at, cv::FONT_HERSHEY_SIMPLEX, 0.4 + 0.1 * (i % 6), 20,
                    1 + i % 2, cv::LINE_AA);
    }
    cv::GaussianBlur(page, page, {}, 0.5);
    return page;
}

struct Distortion {
    double degrees;
    double scale;
    double noise;

    cv::Mat map() const { return cv::getRotationMatrix2D({kSide / 2.0F + 9, kSide / 2.0F}, degrees, scale); }

    cv::Mat apply(const cv::Mat& page) const {
        cv::Mat result;
        cv::warpAffine(page, result, map(), page.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::Mat1s grain(page.size());
        cv::RNG(2).fill(grain, cv::RNG::NORMAL, 0, noise);
        cv::add(result, grain, result, cv::noArray(), CV_8UC1);
        return result;
    }
};

struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

Features surfOf(const cv::Mat& page) {
    const LwcvIntegralImage image(page);
    Features features{lwcvSurfDetect(image, 2000)};
    features.descriptors = lwcvSurfDescribe(image, features.points);
    return features;
}

Features briefOf(const cv::Mat& page) {
    Features features;
    cv::FAST(page, features.points, 90);
    features.descriptors = lwcvBriefDescribe(page, features.points);
    return features;
}

// Of all the page's points, the share whose best match is close enough and right, and close enough but wrong.
std::pair<double, double> matchRates(Features (*describe)(const cv::Mat&), int norm, double limit,
                                     Distortion distortion) {
    const cv::Mat page = strewnPrint();
    const Features before = describe(page);
    const Features after = describe(distortion.apply(page));
    std::vector<cv::DMatch> matches;
    cv::BFMatcher(norm).match(before.descriptors, after.descriptors, matches);
    std::erase_if(matches, [&](const cv::DMatch& match) { return match.distance >= limit; });
    const double right = std::ranges::count_if(matches, [&](const cv::DMatch& match) {
        const cv::Point2f expected = lwcvTransformPoint(distortion.map(), before.points[match.queryIdx].pt);
        return cv::norm(expected - after.points[match.trainIdx].pt) < 3;
    });
    return {right / before.points.size(), (matches.size() - right) / before.points.size()};
}

TEST(Surf, MatchesTheSamePointsWhenTurnedScaledAndNoisy) {
    const std::pair<Distortion, double> cases[] = {{{0, 1, 8}, 0.8},   {{90, 1, 0}, 0.8},   {{183, 1.03, 4}, 0.5},
                                                   {{30, 1, 0}, 0.25}, {{0, 1.4, 0}, 0.25}, {{5, 0.8, 4}, 0.2}};
    for (const auto& [distortion, least] : cases) {
        const auto [right, wrong] = matchRates(surfOf, cv::NORM_L2, 0.35, distortion);
        EXPECT_GT(right, least) << distortion.degrees << " degrees, scale " << distortion.scale;
        EXPECT_LT(wrong, right / 4) << distortion.degrees << " degrees, scale " << distortion.scale;
    }
}

// The matcher's thresholds are in these units.
TEST(Surf, FindsABlobAtItsCentreWithAResponseInSquaredGreyLevels) {
    cv::Mat page(120, 120, CV_8UC1, cv::Scalar(200));
    page(cv::Rect(56, 46, 9, 9)) = 100;
    const Features features = surfOf(page);
    ASSERT_FALSE(features.points.empty());
    EXPECT_LT(cv::norm(features.points[0].pt - cv::Point2f(60, 50)), 0.1);
    const double curvature = 2 * (100 - 40);  // the blob fills the middle lobe of 5 x 9, and 2/5 of each outer one
    EXPECT_NEAR(features.points[0].response, curvature * curvature, 1);
    EXPECT_NEAR(cv::norm(features.descriptors.row(0)), 1, 1e-5);
}

// The bounds of each tile, the last ones cut short by the image's edges, as the pixels of the tile give them.
TEST(IntegralImage, BoundsEachTileByItsDarkestAndLightestPixel) {
    for (const cv::Size size : {cv::Size(8, 8), cv::Size(61, 35), cv::Size(3, 70)}) {
        cv::Mat1b gray(size);
        cv::RNG(size.area()).fill(gray, cv::RNG::UNIFORM, 0, 256);
        const LwcvIntegralImage image(gray);
        const int tile = LwcvIntegralImage::kTile;
        ASSERT_EQ(image.darkestPerTile().size(),
                  cv::Size((size.width + tile - 1) / tile, (size.height + tile - 1) / tile));
        for (int y = 0; y < image.darkestPerTile().rows; ++y) {
            for (int x = 0; x < image.darkestPerTile().cols; ++x) {
                double darkest = 0;
                double lightest = 0;
                cv::minMaxLoc(gray(cv::Rect(x * tile, y * tile, tile, tile) & cv::Rect({}, size)), &darkest, &lightest);
                EXPECT_EQ(image.darkestPerTile()(y, x), darkest) << size << " " << x << " " << y;
                EXPECT_EQ(image.lightestPerTile()(y, x), lightest) << size << " " << x << " " << y;
            }
        }
    }
}

// Many means at once are each what one gives, for squares of every side, inside the image and slid back into it.
TEST(IntegralImage, GivesManyMeansAtOnceAsOneByOne) {
    cv::Mat1b gray(2100, 2100);
    cv::RNG random(7);
    random.fill(gray, cv::RNG::UNIFORM, 200, 256);
    const LwcvIntegralImage image(gray);
    constexpr int kCount = 203;  // no whole number of vectors
    std::vector<float> xs(kCount);
    std::vector<float> ys(kCount);
    for (const int side : {1, 2, 5, 16, 45}) {
        for (int i = 0; i < kCount; ++i) {
            xs[i] = random.uniform(-60.0F, 2160.0F);
            ys[i] = i % 7 == 0 ? static_cast<float>(i) : random.uniform(-60.0F, 2160.0F);
        }
        std::vector<float> means(kCount);
        image.meansAround(xs.data(), ys.data(), kCount, side, means.data());
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(means[i], image.meanAround({xs[i], ys[i]}, side)) << side << " " << xs[i] << " " << ys[i];
    }
}

// The directions of many vectors are cv::fastAtan2's to the bit: on the axes and diagonals, either zero, in every
// quadrant, and over a wide range of lengths.
TEST(Directions, AreWhatFastAtan2GivesOneByOne) {
    std::vector<float> xs;
    std::vector<float> ys;
    for (const float x : {0.0F, -0.0F, 1.0F, -1.0F, 1e-30F, 3e4F}) {
        for (const float y : {0.0F, -0.0F, 1.0F, -1.0F, -1e-30F, 3e4F}) {
            xs.push_back(x);
            ys.push_back(y);
        }
    }
    cv::RNG random(3);
    for (int i = 0; i < 100003; ++i) {
        const float length = std::pow(10.0F, random.uniform(-6.0F, 6.0F));
        xs.push_back(random.uniform(-1.0F, 1.0F) * length);
        ys.push_back(random.uniform(-1.0F, 1.0F) * (i % 5 == 0 ? length * 1e-3F : length));
    }
    std::vector<float> degrees(xs.size());
    lwcvDirectionsDegrees(ys.data(), xs.data(), static_cast<int>(xs.size()), degrees.data());
    for (std::size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(degrees[i], cv::fastAtan2(ys[i], xs[i])) << ys[i] << " " << xs[i];
}

// Where the grey varies too little for the threshold, the detector filters nothing; what it finds must be what a
// threshold too low to leave anything out finds above the same threshold, in the same order. The page has flat
// paper around its print, noise too faint to pass, a line across the paper's edge and faint blobs whose responses lie
// on either side of each threshold.
TEST(Surf, LeavesOutOnlyWhatCouldNotPassTheThreshold) {
    cv::Mat page = strewnPrint();
    cv::line(page, {0, 60}, {499, 80}, cv::Scalar(120), 2);
    for (int contrast = 15; contrast <= 95; contrast += 5)
        page(cv::Rect(10 + 28 * (contrast / 5 - 3), 460, 9, 9)) = 235 - contrast;
    page = Distortion{0, 1, 2}.apply(page);
    const LwcvIntegralImage image(page);
    std::vector<cv::KeyPoint> everything = lwcvSurfDetect(image, 1);
    for (const double threshold : {500.0, 2000.0, 6000.0}) {
        std::vector<cv::KeyPoint> above;
        std::ranges::copy_if(everything, std::back_inserter(above),
                             [&](const cv::KeyPoint& point) { return point.response > threshold; });
        const std::vector<cv::KeyPoint> found = lwcvSurfDetect(image, threshold);
        ASSERT_EQ(found.size(), above.size()) << threshold;
        ASSERT_GT(found.size(), 50U) << threshold;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].pt, above[i].pt) << threshold << ", " << i;
            EXPECT_EQ(found[i].size, above[i].size) << threshold << ", " << i;
            EXPECT_EQ(found[i].response, above[i].response) << threshold << ", " << i;
        }
    }
}

TEST(Brief, MatchesTheSamePointsOnlyWhileTheyStayUpright) {
    for (const Distortion distortion : {Distortion{0, 1, 8}, Distortion{2, 1.02, 3}}) {
        const auto [right, wrong] = matchRates(briefOf, cv::NORM_HAMMING, 28, distortion);
        EXPECT_GT(right, 0.4) << distortion.degrees;
        EXPECT_LT(wrong, right / 4) << distortion.degrees;
    }
    EXPECT_LT(matchRates(briefOf, cv::NORM_HAMMING, 28, {180, 1, 0}).first, 0.01);
}

TEST(Brief, DropsPointsWhosePatchLeavesTheImage) {
    std::vector<cv::KeyPoint> points{{27, 50, 7}, {28, 28, 7}, {71, 71, 7}, {50, 72, 7}};
    EXPECT_EQ(lwcvBriefDescribe(cv::Mat::zeros(100, 100, CV_8UC1), points).size(), cv::Size(kBriefBytes, 2));
    EXPECT_EQ(points.front().pt, cv::Point2f(28, 28));
}

// Points are described several at a time; none may take bits from its neighbours, nor the last few be left out.
TEST(Brief, DescribesEachPointAsIfItWereAlone) {
    const cv::Mat page = strewnPrint();
    std::vector<cv::KeyPoint> points;
    cv::FAST(page, points, 90);
    points.resize(11);
    const cv::Mat together = lwcvBriefDescribe(page, points);
    ASSERT_EQ(together.rows, 11);
    for (int i = 0; i < together.rows; ++i) {
        std::vector<cv::KeyPoint> alone{points[i]};
        EXPECT_EQ(cv::norm(lwcvBriefDescribe(page, alone), together.row(i), cv::NORM_HAMMING), 0) << i;
    }
}

TEST(Brief, DescribesATurnedImageFromTheUnturnedOneSmoothed) {
    const cv::Mat page = strewnPrint()(cv::Rect(90, 110, 330, 310));
    const cv::RotateFlags turns[] = {cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
    for (int quarters = 0; quarters < 4; ++quarters) {
        cv::Mat turned;
        if (quarters > 0)
            cv::rotate(page, turned, turns[quarters - 1]);
        else
            turned = page;
        std::vector<cv::KeyPoint> points;
        cv::FAST(turned, points, 90);
        ASSERT_GT(points.size(), 100U);
        // Beside the first and the last that fit.
        for (const int x : {27, 28, turned.cols - 29, turned.cols - 28})
            points.emplace_back(cv::Point2f(x, 40), 7);
        std::vector<cv::KeyPoint> kept = points;
        const cv::Mat plain = lwcvBriefDescribe(turned, points);
        const cv::Mat derived = lwcvBriefDescribeTurned(lwcvBriefSmoothed(page), quarters, kept);
        ASSERT_EQ(kept.size(), points.size()) << quarters;
        EXPECT_EQ(kept.back().pt, cv::Point2f(turned.cols - 29, 40)) << quarters;
        EXPECT_EQ(cv::norm(plain, derived, cv::NORM_HAMMING), 0) << quarters;
    }
}

}  // namespace

// Unit-length rows of random elements; `repeats` of them repeat the one before, so that two lie at the same distance
// from every query. With `leadingOnly`, rows differ in their first 32 elements alone, which hold half their weight: the
// others are the same in the rows of every call.
cv::Mat1f randomDescriptors(int rows, int length, unsigned seed, int repeats = 0, bool leadingOnly = false) {
    cv::Mat1f descriptors(rows, length);
    cv::RNG(seed).fill(descriptors, cv::RNG::NORMAL, 0, 1);
    if (leadingOnly) {
        cv::Mat1f rest(1, length - 32);
        cv::RNG(0).fill(rest, cv::RNG::NORMAL, 0, 1);
        cv::normalize(rest, rest, std::sqrt(0.5));
        for (int i = 0; i < rows; ++i) {
            cv::normalize(descriptors.row(i).colRange(0, 32), descriptors.row(i).colRange(0, 32), std::sqrt(0.5));
            rest.copyTo(descriptors.row(i).colRange(32, length));
        }
    }
    for (int i = 0; i < rows; ++i)
        cv::normalize(descriptors.row(i), descriptors.row(i));
    for (int i = 1; i <= repeats; ++i)
        descriptors.row(i * rows / (repeats + 1) - 1).copyTo(descriptors.row(i * rows / (repeats + 1)));
    return descriptors;
}

// Queries and candidates in numbers that fill no group of them, searched whole and in parts offered one after the
// other. Rows that differ in their leading elements alone, as SURF's nearly do middle first, are at the distance that
// those elements bound it by, and few pairs pass that bound: they are compared one at a time.
TEST(Nearest, FindsWhatComparingEveryPairInOrderFinds) {
    for (const bool leadingOnly : {false, true}) {
        SCOPED_TRACE(leadingOnly);
        const cv::Mat1f queries = randomDescriptors(41, kSurfDescriptorLength, 1, 0, leadingOnly);
        const cv::Mat1f candidates = randomDescriptors(203, kSurfDescriptorLength, 2, 5, leadingOnly);
        std::vector<LwcvNearest> expected(queries.rows);
        for (int q = 0; q < queries.rows; ++q) {
            for (int c = 0; c < candidates.rows; ++c)
                expected[q].offer(static_cast<float>(cv::norm(queries.row(q), candidates.row(c), cv::NORM_L2SQR)), c);
        }
        const auto all = [](const cv::Mat& rows) { return LwcvDescriptorSteps(rows, cv::Range(0, rows.rows)); };
        std::vector<LwcvNearest> whole(queries.rows);
        lwcvOfferNearest(all(queries), all(candidates), whole);
        std::vector<LwcvNearest> narrowly(queries.rows);
        lwcvOfferNearestNarrowly(all(queries), all(candidates), narrowly);
        std::vector<LwcvNearest> parts(queries.rows);
        for (const cv::Range rows : {cv::Range(0, 7), cv::Range(7, 41)}) {
            for (const cv::Range columns : {cv::Range(0, 70), cv::Range(70, 71), cv::Range(71, 203)})
                lwcvOfferNearest(LwcvDescriptorSteps(queries, rows), LwcvDescriptorSteps(candidates, columns),
                                 std::span(parts).subspan(rows.start, rows.size()));
        }
        // Compared in steps of an 8192nd, a squared distance of these rows lies within some 1e-4 of its exact value.
        for (int q = 0; q < queries.rows; ++q) {
            EXPECT_EQ(whole[q].indices, expected[q].indices) << q;
            EXPECT_EQ(parts[q].indices, expected[q].indices) << q;
            EXPECT_EQ(narrowly[q].indices, whole[q].indices) << q;
            EXPECT_EQ(narrowly[q].squaredDistances, whole[q].squaredDistances) << q;
            EXPECT_EQ(parts[q].squaredDistances, whole[q].squaredDistances) << q;
            for (int k = 0; k < kNearestCount; ++k)
                EXPECT_NEAR(whole[q].squaredDistances[k], expected[q].squaredDistances[k], 1e-3) << q;
        }
        // A query that is itself a candidate is nearest to it, and of two equal candidates the first comes first.
        const int repeat = candidates.rows / 6;
        std::vector<LwcvNearest> same(1);
        lwcvOfferNearest(LwcvDescriptorSteps(candidates, cv::Range(repeat, repeat + 1)), all(candidates), same);
        EXPECT_EQ(same[0].indices[0], repeat - 1);
        EXPECT_EQ(same[0].indices[1], repeat);
        EXPECT_NEAR(same[0].squaredDistances[0], 0, 1e-3);
    }
}

// Whether a query has a candidate within reach is what its nearest tell, at every reach and however many leading words
// screen the pairs; the elements' order changes no distance.
TEST(Nearest, ScreensExactlyWhichQueriesHaveACandidateWithinReach) {
    const cv::Mat1f queries = randomDescriptors(41, kSurfDescriptorLength, 3);
    const cv::Mat1f candidates = randomDescriptors(203, kSurfDescriptorLength, 4, 5);
    const auto all = [](const cv::Mat& rows, std::span<const int> order = {}) {
        return LwcvDescriptorSteps(rows, cv::Range(0, rows.rows), order);
    };
    std::vector<LwcvNearest> nearest(queries.rows);
    lwcvOfferNearest(all(queries), all(candidates), nearest);
    const std::array<int, kSurfDescriptorLength>& order = lwcvSurfMiddleFirst();
    std::vector<LwcvNearest> reordered(queries.rows);
    lwcvOfferNearest(all(queries, order), all(candidates, order), reordered);
    std::vector<float> reaches{0, std::numeric_limits<float>::infinity()};
    for (int q = 0; q < queries.rows; ++q) {
        EXPECT_EQ(reordered[q].indices, nearest[q].indices) << q;
        EXPECT_EQ(reordered[q].squaredDistances, nearest[q].squaredDistances) << q;
        // Just at a query's nearest, which is not within reach, and just beyond it, which is.
        const float at = nearest[q].squaredDistances[0];
        reaches.insert(reaches.end(), {at, std::nextafter(at, 2.0F)});
    }
    for (const int words : {0, 8, 64}) {
        for (const float reach : reaches) {
            const std::vector<bool> wide = lwcvWithinReach(all(queries, order), all(candidates, order), reach, words);
            const std::vector<bool> narrow =
                lwcvWithinReachNarrowly(all(queries, order), all(candidates, order), reach, words);
            for (int q = 0; q < queries.rows; ++q) {
                EXPECT_EQ(wide[q], nearest[q].squaredDistances[0] < reach) << words << ", " << reach << ", " << q;
                EXPECT_EQ(narrow[q], wide[q]) << words << ", " << reach << ", " << q;
            }
        }
    }
    // Picked rows are compared as they were.
    const std::vector<int> places{40, 3, 3, 17};
    std::vector<LwcvNearest> picked(places.size());
    lwcvOfferNearest(all(queries).picked(places), all(candidates), picked);
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(picked[i].indices, nearest[places[i]].indices) << i;
}
