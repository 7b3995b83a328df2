// What scans are matched against: the features of a model paper's pages, and how matching has fared so far.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/guarded.h"
#include "paper/page_location.h"

struct QvPageFeature {
    cv::Mat descriptors;  // a row for each keypoint
    std::vector<cv::KeyPoint> keypoints;
};

struct QvMatchHistory {
    int speedLevel = 0;
    int excellentCount = 0;
    int slowDownCount = 0;

    std::vector<QvPageLocation> lastQuickPages;
    QV_PAGE_LAYOUT lastQuickLayout = QV_PAGE_LAYOUT_AUTO;
    bool lastQuickUnlocated = true;
    int lastQuickDpi = 0;
    QV_LOCATE_METHOD lastQuickLocateMethod = QV_LOCATE_BY_MARKS;
    int quickSuccesses = 0;
    int quickFailures = 0;
};

// Workers write these while other threads copy the paper that holds them, so a copy takes the lock too.
template <typename T>
class QvGuardedCopyable : public LwGuarded<T> {
public:
    QvGuardedCopyable() = default;
    QvGuardedCopyable(const QvGuardedCopyable& other) : LwGuarded<T>(other.get()) {}
    QvGuardedCopyable& operator=(const QvGuardedCopyable& other) {
        this->set(other.get());
        return *this;
    }
};

using QvGuardedMatchHistory = QvGuardedCopyable<QvMatchHistory>;

// The entry of `key` among what a model keeps, made by `make` where there is none yet. It is made outside the lock, so
// two workers may make one at once; they make the same, and the first to come keeps its own.
template <typename Map, typename Make>
typename Map::mapped_type qvMadeOnce(QvGuardedCopyable<Map>& made, typename Map::key_type key, Make make) {
    const auto found = made.with([&](const Map& entries) {
        const auto entry = entries.find(key);
        return entry == entries.end() ? std::nullopt : std::optional(entry->second);
    });
    if (found)
        return *found;
    typename Map::mapped_type value = make();
    return made.with([&](Map& entries) { return entries.try_emplace(std::move(key), std::move(value)).first->second; });
}

// The model's print around a question's options as a sheet is compared with it; it is made from a page image alone.
struct QvQuestionPrint;

// By a page and the places of a question's options on its image: the page's index, then x, y, width and height of
// each option. Null where the model has too little print there to compare. An entry never changes once made, so a
// worker may read it outside the lock.
using QvQuestionPrints = std::map<std::vector<int>, std::shared_ptr<const QvQuestionPrint>>;

// What the model has printed where one question more would follow a run of its questions.
struct QvModelRunEnd;

// By the places of a run's last two questions' options and the step to that place: null where the model's own grid goes
// on there, or nothing tells what it has. Like the prints, an entry never changes once made.
using QvModelRunEnds = std::map<std::vector<int>, std::shared_ptr<const QvModelRunEnd>>;

// What the model has printed beyond a question at an edge of its grid, along its rows or its columns.
struct QvModelBeyond;

// By a side, a page and the places of the question's options on it. Like the prints, an entry never changes once made.
using QvModelBeyonds = std::map<std::vector<int>, std::shared_ptr<const QvModelBeyond>>;

// The numbers that the model prints beside its choice questions.
struct QvQuestionNumbers;

// By the places of the model's choice questions' options, one question after another. Like the prints, an entry never
// changes once made.
using QvModelQuestionNumbers = std::map<std::vector<int>, std::shared_ptr<const QvQuestionNumbers>>;

// By a page's index and the grey level below which a 1-bit scan would have kept its print: the corners of the page so
// cut, for the page fit. Null where the cut keeps too few. Like the prints, an entry never changes once made.
using QvCutPageFeatures = std::map<std::pair<int, int>, std::shared_ptr<const QvPageFeature>>;

// On a model that is a pupil's sheet, by the places of its choice questions' options: those filled in, by page, as
// places on that page. Like the prints, an entry never changes once made.
using QvFilledOptionsByPage = std::vector<std::vector<cv::Rect>>;
using QvFilledOptions = std::map<std::vector<int>, std::shared_ptr<const QvFilledOptionsByPage>>;

// Where a corner of the page fit lies from the pupil's ink on a model that is a pupil's sheet: on a mark, near enough
// that the ink lies within what describes the corner, or away from it.
enum class QvMarkReach : std::uint8_t { Away, Near, On };

// By a kind of the page fit's corners, a page and the places of the options filled in and the areas written in on
// it: where each of the page's corners lies from them. An entry never changes once made.
using QvCornersByMarks = std::map<std::vector<int>, std::shared_ptr<const std::vector<QvMarkReach>>>;
// By a kind, a page and the places of the options filled in on it: the page's corners of that kind less those on the
// marks. An entry never changes once made.
using QvCornersOffMarks = std::map<std::vector<int>, std::shared_ptr<const QvPageFeature>>;

struct QvModelPages {
    std::vector<std::vector<QvPageFeature>> surfFeatures;  // by speed level, then by page
    std::vector<QvPageFeature> quickFeatures;              // by page
    // By page, where the print is too faint for those: corners of a lower contrast, for the page fit alone.
    std::vector<QvPageFeature> faintFeatures;
    std::vector<cv::Mat> pageGrayImgs;
    mutable QvGuardedMatchHistory history;  // all that recognising a sheet changes in its model
    // Made by the first sheet that asks for a place, since questions are drawn and moved after the pages are built.
    mutable QvGuardedCopyable<QvQuestionPrints> questionPrints;
    mutable QvGuardedCopyable<QvModelRunEnds> runEnds;                  // made as the prints are
    mutable QvGuardedCopyable<QvModelBeyonds> beyonds;                  // made as the prints are
    mutable QvGuardedCopyable<QvModelQuestionNumbers> questionNumbers;  // made as the prints are
    // Made by the first 1-bit sheet that cuts a page at a level; sheets of one batch mostly share a few levels.
    mutable QvGuardedCopyable<QvCutPageFeatures> cutFeatures;
    // Made by the first sheet that asks, once its questions are drawn.
    mutable QvGuardedCopyable<QvFilledOptions> filledOptions;
    mutable QvGuardedCopyable<QvCornersByMarks> cornersByMarks;
    mutable QvGuardedCopyable<QvCornersOffMarks> cornersOffMarks;
};
