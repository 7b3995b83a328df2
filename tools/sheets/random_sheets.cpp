#include <array>

#include "sheets/dice.h"
#include "sheets/sheets.h"

namespace sheets {
namespace {

constexpr int kPaperNumberDigits = 7;
constexpr double kHomeworkChance = 0.15;
constexpr double kBlankChance = 0.03;
constexpr double kHalfPointChance = 0.2;
constexpr double kMistakeChance = 0.2;

constexpr double kMaxSkew = 3;  // degrees
constexpr double kMaxScaleError = 0.03;
constexpr double kMaxShift = 10;

constexpr int kBatchDpi = 200;
constexpr double kBatchSkewShare = 0.4;

constexpr std::array kFormats = {Format::A4, Format::A4BothSides, Format::A3, Format::A3BothSides};
constexpr std::array kIdentities = {
    Identity::FilledNumber, Identity::FilledNumber,   Identity::ClassSeatAcross, Identity::ClassSeatDown,
    Identity::QrCode,       Identity::RegionalQrCode, Identity::Handwritten,     Identity::Barcode,
};
constexpr std::array kOccasions = {L"第一学期期中考试", L"第二学期期末考试", L"十月月考", L"学业水平模拟测试"};
constexpr std::array kGrades = {L"七年级", L"八年级", L"九年级", L"高一"};
constexpr std::array kSymbols = {L"v", L"v", L"v", L"x", L"x", L"vx", L"/", L"\\"};

std::wstring randomDigits(Dice& dice, int count) {
    std::wstring digits;
    while (std::ssize(digits) < count)
        digits += static_cast<wchar_t>(dice.whole(L'0', L'9'));
    return digits;
}

// At most three boxes of choices, which with a line of right-or-wrong boxes still fit on the front page.
std::vector<Section> examSections(Dice& dice, int pages) {
    constexpr int kAreasPerPage = 6;
    const auto choices = [&] { return dice.chance(0.6) ? Kind::ChoiceRows : Kind::ChoiceColumns; };
    std::vector<Section> sections = {{choices(), dice.whole(8, 15)}};
    if (dice.chance(0.6))
        sections.push_back({choices(), dice.whole(3, 10), dice.whole(4, 7), true});
    if (dice.chance(0.3))
        sections.push_back({choices(), dice.whole(5, 10), dice.whole(2, 3)});
    if (dice.chance(0.1))
        sections.push_back({Kind::RightWrong, 4});
    const int areas = kAreasPerPage * (pages - 1) + (sections.size() < 3 ? 2 : 0);
    if (areas > 0)
        sections.push_back({Kind::Scored, areas});
    return sections;
}

std::wstring randomChoice(Dice& dice, const Section& section) {
    if (dice.chance(kBlankChance))
        return {};
    const wchar_t favourite = dice.pick(section.labels());
    std::wstring answer;
    for (const wchar_t label : section.labels()) {
        if (label == favourite || (section.multiple && dice.chance(0.35)))
            answer += label;
    }
    return answer;
}

// Only a single box has a way to say half a point.
std::wstring randomScore(Dice& dice, const Design& design) {
    const int points = dice.whole(0, design.areaPoints());
    const bool half = ! design.doubleScoreBoxes && points < 10 && dice.chance(kHalfPointChance);
    return std::to_wstring(points) + (half ? L".5" : L"");
}

std::vector<int> randomMistakes(Dice& dice) {
    std::vector<int> cells;
    for (int cell = 0; cell < kStripCells; ++cell) {
        if (dice.chance(kMistakeChance))
            cells.push_back(cell);
    }
    return cells;
}

void addAnswer(Answers& answers, Dice& dice, const Design& design, const Section& section) {
    switch (section.kind) {
        case Kind::ChoiceRows:
        case Kind::ChoiceColumns: answers.questions.push_back(randomChoice(dice, section)); break;
        case Kind::Written:
        case Kind::Scored:
            answers.questions.push_back(section.kind == Kind::Scored ? randomScore(dice, design) : L"");
            answers.symbols.emplace_back(dice.pick(kSymbols));
            break;
        case Kind::RightWrong: answers.questions.emplace_back(dice.chance(kMistakeChance) ? L"F" : L"T"); break;
        case Kind::ErrorStrips: answers.strips.push_back(randomMistakes(dice)); break;
    }
}

}  // namespace

Design randomDesign(unsigned seed) {
    Dice dice(seed, Purpose::Design);
    Design design;
    design.format = dice.pick(kFormats);
    const std::wstring grade = dice.pick(kGrades);
    const std::wstring number = randomDigits(dice, kPaperNumberDigits);
    if (dice.chance(kHomeworkChance)) {
        design.title = L"课后作业　" + grade + L"数学";
        design.printedNumber.clear();
        design.qrText = (dice.chance(0.5) ? L"A" : L"") + number;
        design.identity = Identity::ClassSeatAcross;
        design.sections = {{Kind::ErrorStrips, dice.whole(3, 9) + 12 * (design.pages() - 1)}};
        return design;
    }
    design.title = dice.pick(kOccasions) + (L"　" + grade + L"数学");
    design.printedNumber = number;
    design.identity = dice.pick(kIdentities);
    design.sections = examSections(dice, design.pages());
    design.doubleScoreBoxes = dice.chance(0.25);
    return design;
}

Answers randomAnswers(const Design& design, unsigned seed) {
    Dice dice(seed, Purpose::Answers);
    Answers answers{.sloppy = true, .seed = seed};
    if (design.identity == Identity::ClassSeatAcross || design.identity == Identity::ClassSeatDown)
        answers.identity = randomDigits(dice, 5).replace(2, 1, L" ");
    else if (design.identity != Identity::None)
        answers.identity = randomDigits(dice, design.identityDigits);
    for (const Section& section : design.sections) {
        for (int i = 0; i < section.count; ++i)
            addAnswer(answers, dice, design, section);
    }
    return answers;
}

Scanner randomScanner(unsigned seed) {
    Dice dice(seed, Purpose::Scanner);
    return {
        .dpi = 100 * dice.whole(1, 3),
        .skew = dice.within(kMaxSkew),
        .quarterTurns = 2 * dice.whole(0, 1),
        .backFirst = dice.chance(0.5),
        .scale = 1 + dice.within(kMaxScaleError),
        .shift = dice.offset(kMaxShift),
        .blur = dice.real(0.1, 0.5),
        .noise = dice.real(0, 6),
        .paperGray = dice.whole(220, 255),
        .jpegQuality = dice.whole(60, 95),
        .seed = seed,
    };
}

Scanner batchScanner(unsigned seed) {
    const Scanner random = randomScanner(seed);
    return {.dpi = kBatchDpi,
            .skew = random.skew * kBatchSkewShare,
            .shift = random.shift,
            .blur = 0.3,
            .noise = 2,
            .paperGray = 245,
            .jpegQuality = 80,
            .seed = seed};
}

}  // namespace sheets
