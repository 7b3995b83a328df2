#include "sheets/pen.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace sheets {
namespace {

// Each stroke passes smoothly through points written as two digits: x and y on a grid from 0 to 9.
struct Glyph {
    std::wstring_view name;
    const char* strokes;
};

constexpr double kGridSize = 9;
constexpr size_t kCharactersPerPoint = 3;

constexpr auto kGlyphs = std::to_array<Glyph>({
    {L"0", "50 22 15 28 59 87 84 71 40"},
    {L"1", "50 55 59"},
    {L"2", "12 30 60 82 65 19|19 59 99"},
    {L"3", "11 40 71 73 44|44 85 88 49 18"},
    {L"4", "50 33 06|06 56 96|62 66 69"},
    {L"5", "30 22 24|24 54 86 78 49 18|30 60 90"},
    {L"6", "70 32 16 28 59 87 75 45 17"},
    {L"7", "10 50 90|90 64 49"},
    {L"8", "71 50 21 33 66 78 49 18 26 63 81"},
    {L"9", "82 50 21 13 45 73 81|81 75 69"},
    {L".", "48 59"},
    {L"-", "15 85"},
    {L"v", "05 17 39|39 64 90"},
    {L"vx", "05 17 39|39 64 90|42 64 86"},
    {L"x", "00 44 99|90 54 09"},
    {L"/", "90 54 09"},
    {L"\\", "00 44 99"},
    {L"?", "22 40 71 63 45 46|48 49"},
});

constexpr auto kWorkings = std::to_array<std::wstring_view>({
    L"解：设这个数为 x，由题意得",
    L"3x + 5 = 2(x + 7)，解得 x = 9",
    L"∵ AB = AC，∴ ∠B = ∠C",
    L"原式 = (a + b)(a − b) = 12",
    L"经检验，符合题意",
    L"答：一共需要 24 天。",
});

constexpr double kThinnestNib = 1.3;
constexpr double kThickestNib = 2.2;
constexpr double kInkGrain = 0.15;
constexpr double kMaxSlant = 0.2;  // sideways for each unit of height
constexpr double kTremor = 0.04;   // of the glyph's size
constexpr int kStepsPerSpan = 6;

constexpr double kSmallestDigit = 0.5;  // of the cell's height
constexpr double kLargestDigit = 0.68;
constexpr double kDigitAspect = 0.62;
constexpr double kWidestNumber = 0.72;  // of the cell's width
constexpr double kPointWidth = 0.4;     // of a digit's
constexpr double kDigitSpacing = 0.2;   // of a digit's width
constexpr double kAim = 2;

constexpr double kWorkingPitch = 26;
constexpr double kSmallestWorking = 13;
constexpr double kLargestWorking = 18;
constexpr double kMaxRise = 0.02;

// Catmull-Rom.
Stroke smoothed(const Stroke& points) {
    Stroke curve;
    const size_t last = points.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const cv::Point2d chord = points[i + 1] - points[i];
        const cv::Point2d leaving = (points[i + 1] - points[i == 0 ? 0 : i - 1]) / 2;
        const cv::Point2d arriving = (points[std::min(i + 2, last)] - points[i]) / 2;
        for (int step = 0; step < kStepsPerSpan; ++step) {
            const double t = static_cast<double>(step) / kStepsPerSpan;
            curve.push_back(points[i] + t * (leaving + t * (3 * chord - 2 * leaving - arriving +
                                                            t * (leaving + arriving - 2 * chord))));
        }
    }
    curve.push_back(points.back());
    return curve;
}

double relativeWidth(wchar_t character) {
    return character == L'.' ? kPointWidth : 1;
}

}  // namespace

Pen::Pen(Canvas& canvas, Dice dice, Ink ink)
    : canvas_(canvas),
      dice_(dice),
      nib_{dice_.real(kThinnestNib, kThickestNib), ink, kInkGrain},
      slant_(dice_.real(-kMaxSlant / 2, kMaxSlant)) {}

void Pen::glyph(std::wstring_view name, cv::Rect2d box) {
    const auto* glyph = std::ranges::find(kGlyphs, name, &Glyph::name);
    if (glyph == kGlyphs.end())
        return;
    std::istringstream strokes(glyph->strokes);
    for (std::string codes; std::getline(strokes, codes, '|');) {
        Stroke points;
        for (size_t i = 0; i < codes.size(); i += kCharactersPerPoint) {
            const char* code = codes.data() + i;
            const cv::Point2d unit = cv::Point2d(code[0] - '0', code[1] - '0') / kGridSize + dice_.offset(kTremor);
            const double lean = slant_ * (0.5 - unit.y) * box.height;
            points.emplace_back(box.x + unit.x * box.width + lean, box.y + unit.y * box.height);
        }
        canvas_.draw(smoothed(points), nib_, dice_);
    }
}

void Pen::number(std::wstring_view digits, cv::Rect2d cell) {
    if (digits.empty())
        return;
    double span = -kDigitSpacing;
    for (const wchar_t digit : digits)
        span += relativeWidth(digit) + kDigitSpacing;
    const double height = cell.height * dice_.real(kSmallestDigit, kLargestDigit);
    const double width = std::min(height * kDigitAspect, cell.width * kWidestNumber / span);
    cv::Point2d at = centerOf(cell) - cv::Point2d(span * width, height) / 2 + dice_.offset(kAim);
    for (const wchar_t digit : digits) {
        glyph({&digit, 1}, {at.x, at.y, width * relativeWidth(digit), height});
        at.x += width * (relativeWidth(digit) + kDigitSpacing);
    }
}

void Pen::working(cv::Rect2d area) {
    const int lines = dice_.whole(1, cvFloor(area.height / kWorkingPitch) - 1);
    for (int line = 0; line < lines; ++line) {
        cv::Point2d at = cv::Point2d(area.x, area.y + (line + 0.5) * kWorkingPitch) + dice_.offset(2 * kAim);
        const double rise = dice_.within(kMaxRise);
        for (const wchar_t character : dice_.pick(kWorkings)) {
            const Type type = {.size = dice_.real(kSmallestWorking, kLargestWorking), .ink = nib_.ink};
            at += cv::Point2d(1, rise) * canvas_.text({&character, 1}, at + dice_.offset(1), type);
        }
    }
}

}  // namespace sheets
