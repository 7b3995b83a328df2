#include "ocr/grids/rects.h"

#include <gmock/gmock.h>

#include <climits>

#include "ocr/grids/insertion_sort.h"

namespace {

using Rects = std::vector<cv::Rect>;

TEST(Rects, TouchingIsNotOverlapping) {
    cv::Rect shared;
    EXPECT_FALSE(qvIntersectRect({0, 0, 10, 10}, {10, 2, 5, 5}, shared));
    EXPECT_EQ(shared, cv::Rect(10, 2, 0, 5));
    EXPECT_TRUE(qvIntersectRect({5, 5, INT_MAX, INT_MAX}, {0, 0, 10, 10}, shared));
    EXPECT_EQ(shared, cv::Rect(5, 5, 5, 5));

    int index = -1;
    EXPECT_FALSE(qvFindOverlappingRect({0, 0, 10, 10}, {{10, 0, 5, 5}}, &index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(qvFindOverlappingRect({0, 0, 10, 10}, {{10, 0, 5, 5}, {9, 9, 5, 5}, {0, 0, 5, 5}}, &index));
    EXPECT_EQ(index, 1);
}

TEST(Rects, BoundsLeaveRoomForTheQuestionNumber) {
    const std::tuple<Rects, bool, cv::Rect> cases[] = {
        {{{5, 5, 10, 10}}, true, {4, 4, 12, 12}},
        {{{20, 10, 10, 10}, {40, 10, 10, 10}}, true, {-1, 9, 52, 12}},
        {{{20, 30, 10, 10}, {20, 45, 10, 10}}, true, {19, 14, 12, 42}},
        {{{20, 10, 10, 10}, {40, 10, 10, 10}}, false, {19, 9, 32, 12}},
    };
    for (const auto& [items, extend, expected] : cases) {
        cv::Rect bounds;
        qvBlocksBoundingRect(bounds, items, extend);
        EXPECT_EQ(bounds, expected);
    }
}

TEST(Rects, NearDuplicatesAreKeptOnce) {
    Rects list{{11, 11, 100, 60}};
    for (const cv::Rect& rect : Rects{{10, 10, 102, 62}, {12, 12, 98, 58}, {60, 10, 100, 60}})
        qvAddDistinctRect(list, rect);
    EXPECT_EQ(list, (Rects{{10, 10, 102, 62}, {60, 10, 100, 60}}));
    EXPECT_TRUE(qvFindSimilarRect(list, {14, 6, 106, 58}, {4, 4, 4, 4}));
    EXPECT_FALSE(qvFindSimilarRect(list, {10, 10, 102, 67}, {4, 4, 4, 4}));
}

TEST(Rects, OfNestedOnesTheInnerIsKept) {
    const cv::Rect outer(0, 0, 100, 100);
    const std::pair<Rects, Rects> cases[] = {
        {{outer, outer}, {outer}},
        {{outer, {-4, 10, 20, 20}}, {{-4, 10, 20, 20}}},
        {{outer, {-5, 10, 20, 20}}, {outer, {-5, 10, 20, 20}}},
    };
    for (auto [rects, expected] : cases) {
        qvRemoveNestedRects(rects);
        EXPECT_EQ(rects, expected);
    }
}

TEST(InsertionSort, IsStableAndSurvivesAnyComparison) {
    std::vector<int> values{31, 12, 35, 10, 20};
    qvInsertionSort(values, [](int a, int b) { return a / 10 < b / 10; });
    EXPECT_THAT(values, testing::ElementsAre(12, 10, 20, 31, 35));
    qvInsertionSort(values, [](int, int) { return true; });
    EXPECT_THAT(values, testing::ElementsAre(35, 31, 20, 10, 12));
}

}  // namespace
