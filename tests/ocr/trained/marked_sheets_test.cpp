// Black box: scans of marked sheets go through the whole driver.
#include <opencv2/imgcodecs.hpp>

#include <thread>

#include "ocr/test_paper_discern.h"
#include "sheets/sheets.h"
#include "trained_readers.h"

namespace {

using sheets::Kind;

// A question mark's dot may be found as an unknown symbol of its own.
constexpr int kDotSize = 15;

struct Case {
    std::wstring paperNumber;
    bool doubleBoxes;
    std::vector<std::wstring> scores;
    std::vector<std::wstring> symbols;
    sheets::Scanner scanner;
};

const std::vector<Case> kCases = {
    {L"2026001", false, {L"7", L"10", L"", L"3.5"}, {L"v", L"x", L"/", L"vx"}, {}},
    {L"9876543", false, {L"0", L"12", L"-2", L"8"}, {L"\\", L"?", L"v", L"x"}, {.dpi = 200, .skew = 2, .noise = 4}},
    {L"1111111", true, {L"25", L"4", L"", L"16.5"}, {L"x", L"v", L"", L"/"}, {.dpi = 300, .quarterTurns = 2}},
    {L"5083749",
     true,
     {L"19", L"0", L"6.5", L"20"},
     {L"vx", L"", L"v", L"v"},
     {.dpi = 200, .blur = 0.6, .paperGray = 230}},
};

void expectReadAsMarked(const Case& marked, unsigned seed) {
    SCOPED_TRACE(seed);
    const sheets::Design design = {.printedNumber = marked.paperNumber,
                                   .identity = sheets::Identity::None,
                                   .sections = {{Kind::Scored, 4}},
                                   .doubleScoreBoxes = marked.doubleBoxes};
    const sheets::Sheet sheet =
        sheets::make(design, {.questions = marked.scores, .symbols = marked.symbols, .seed = seed}, marked.scanner);
    QvDiscernParams params;
    params.scoreBoxType = marked.doubleBoxes ? QV_SCORE_BOX_DOUBLE : QV_SCORE_BOX_SINGLE;
    cv::Mat joined;
    QvPaperInfo paper;
    ASSERT_EQ(qvDiscernPaper(sheet.image, joined, paper, params, QV_MARKING_MODE_TRACED, nullptr, false),
              QV_TASK_STATE_SUCCESS);

    EXPECT_EQ(paper.paperNumber.printed.number, marked.paperNumber);
    ASSERT_EQ(paper.questions.size(), marked.scores.size());
    for (size_t i = 0; i < marked.scores.size(); ++i)
        EXPECT_EQ(paper.questions[i].score, sheet.truth.questions[i].score) << i;

    std::vector<std::wstring> symbols;
    std::erase_if(paper.commentSymbols, [](const QvCommentSymbol& symbol) {
        return symbol.type == QV_COMMENT_SYMBOL_UNKNOWN && symbol.pos.height < kDotSize;
    });
    std::ranges::sort(paper.commentSymbols, {}, [](const QvCommentSymbol& symbol) { return symbol.pos.y; });
    std::ranges::transform(paper.commentSymbols, std::back_inserter(symbols), &QvCommentSymbol::text);
    std::vector<std::wstring> written = marked.symbols;
    std::erase(written, L"");
    EXPECT_EQ(symbols, written);
}

// All at once, as the recognition workers share the models.
TEST_F(TrainedReaders, MarkedSheetsGiveTheirPaperNumberScoresAndSymbols) {
    // OpenCV makes its table of codecs on first use, behind a guard that the thread sanitizer cannot see inside an
    // uninstrumented library, so that threads which meet there look like a race. It is made before they start.
    ASSERT_TRUE(cv::haveImageWriter(".jpg"));
    std::vector<std::jthread> workers;
    workers.reserve(kCases.size());
    for (unsigned i = 0; i < kCases.size(); ++i)
        workers.emplace_back(expectReadAsMarked, kCases[i], i);
}

}  // namespace
