#include "read_sheets/redrawn_batches.h"

#include <array>
#include <functional>
#include <random>

#include "foundation/format.h"
#include "foundation/text.h"

namespace {

// Pixels of the joined page image, 100 to the inch.
constexpr std::array kCuts{12, 16};     // into the options
constexpr std::array kReaches{25, 50};  // past the options, over blank paper
constexpr int kTowardNext = 25;         // past the options, towards the next area
constexpr int kMostMoved = 20;          // either way, of every side at random
constexpr int kMostLoose = 25;          // outwards, of every side at random
constexpr int kMovedDrawings = 4;
constexpr int kLooseDrawings = 8;

enum class Side { Left, Top, Right, Bottom };  // in the order of movedOut's sides

struct NamedSide {
    Side side;
    const char* name;
};

constexpr std::array kSides{NamedSide{Side::Left, "left"}, NamedSide{Side::Top, "top"}, NamedSide{Side::Right, "right"},
                            NamedSide{Side::Bottom, "bottom"}};

// The rectangle with `side` moved outwards by `by` pixels, inwards when negative.
cv::Rect moved(const cv::Rect& rect, Side side, int by) {
    cv::Vec4i out{};
    out[static_cast<int>(side)] = by;
    return movedOut(rect, out);
}

bool overlapAcross(const cv::Rect& a, const cv::Rect& b, Side side) {
    const bool across = side == Side::Left || side == Side::Right;
    return across ? a.y < b.br().y && b.y < a.br().y : a.x < b.br().x && b.x < a.br().x;
}

// Whether another area lies beyond `area`'s `side`, so that drawing past the side reaches towards it.
bool hasNeighbour(const std::vector<DrawnObject>& drawn, const cv::Rect& area, Side side) {
    const cv::Point centre = (area.tl() + area.br()) / 2;
    for (const DrawnObject& other : drawn) {
        const cv::Rect& rect = other.rect;
        const bool beyond =
            (side == Side::Left && rect.br().x <= centre.x) || (side == Side::Right && rect.x >= centre.x) ||
            (side == Side::Top && rect.br().y <= centre.y) || (side == Side::Bottom && rect.y >= centre.y);
        if (rect != area && beyond && overlapAcross(area, rect, side))
            return true;
    }
    return false;
}

// `drawn` with `side` of the areas that `which` takes moved by `by`.
std::vector<DrawnObject> withSideMoved(const std::vector<DrawnObject>& drawn, Side side, int by,
                                       const std::function<bool(const cv::Rect&)>& which) {
    std::vector<DrawnObject> objects = drawn;
    for (DrawnObject& object : objects) {
        if (which(object.rect))
            object.rect = moved(object.rect, side, by);
    }
    return objects;
}

// Every side of every area moved by so much as `distance` draws.
std::vector<DrawnObject> atRandom(const std::vector<DrawnObject>& drawn, unsigned seed,
                                  std::uniform_int_distribution<int> distance) {
    std::mt19937 random(seed);
    std::vector<DrawnObject> objects = drawn;
    for (DrawnObject& object : objects) {
        for (const NamedSide& side : kSides)
            object.rect = moved(object.rect, side.side, distance(random));
    }
    return objects;
}

}  // namespace

std::vector<Redrawing> redrawings(const std::vector<DrawnObject>& drawn) {
    std::vector<Redrawing> ways;
    const auto every = [](const cv::Rect&) { return true; };
    for (const NamedSide& side : kSides) {
        for (const int cut : kCuts)
            ways.push_back({qvFormatString("real, drawn %d px into the options on the %s", cut, side.name),
                            withSideMoved(drawn, side.side, -cut, every)});
        const auto open = [&](const cv::Rect& area) { return ! hasNeighbour(drawn, area, side.side); };
        for (const int reach : kReaches)
            ways.push_back(
                {qvFormatString("real, drawn %d px past the options on the %s, over blank paper", reach, side.name),
                 withSideMoved(drawn, side.side, reach, open)});
        const auto closed = [&](const cv::Rect& area) { return hasNeighbour(drawn, area, side.side); };
        if (std::ranges::any_of(drawn, [&](const DrawnObject& object) { return closed(object.rect); }))
            ways.push_back({qvFormatString("real, drawn %d px past the options on the %s, towards the next area",
                                           kTowardNext, side.name),
                            withSideMoved(drawn, side.side, kTowardNext, closed)});
    }
    for (int n = 1; n <= kMovedDrawings; ++n)
        ways.push_back({qvFormatString("real, every side moved by up to %d px either way, drawing %d", kMostMoved, n),
                        atRandom(drawn, n, std::uniform_int_distribution(-kMostMoved, kMostMoved))});
    for (int n = 1; n <= kLooseDrawings; ++n)
        ways.push_back({qvFormatString("real, every side up to %d px past the options, drawing %d", kMostLoose, n),
                        atRandom(drawn, n, std::uniform_int_distribution(0, kMostLoose))});
    return ways;
}

PrintRunBatch redrawnBatch(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                           const Redrawing& redrawing) {
    PrintRunBatch batch{redrawing.name, realModel(forms, frame, redrawing.objects), {}};
    for (const std::string stem : {"model", "sheet1", "sheet2", "sheet3"})
        batch.sheets.push_back({lwFromNativePath((forms / (stem + ".jpg")).native()),
                                readAnswers(forms / (stem + ".txt")), false, L"as scanned"});
    return batch;
}
