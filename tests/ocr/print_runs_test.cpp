// Other schools' forms read through one of their own sheets: later print runs, hidden rows, foreign grids.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ocr/grids/rects.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/pages_quick_matcher.h"
#include "ocr/pages/surf_page_match.h"
#include "ocr/questions/choice_question.h"
#include "ocr/test_paper_discern.h"
#include "read_sheets/model_paper.h"
#include "sheets/sheets.h"
#include "support/captured_log.h"
#include "support/matching_model.h"

namespace {

using sheets::Kind;

// Rows of bubbles with their letters inside, light rules, nothing to locate by but the print itself.
sheets::Design form(const sheets::Section& grid = {Kind::ChoiceRows, 60, 4}) {
    return {.printedNumber = {},
            .identity = sheets::Identity::None,
            .sections = {grid},
            .locatingMarks = false,
            .heavyFrames = false};
}

// A form of a first block and what follows it: a second block, or answer areas.
sheets::Design form(const sheets::Section& first, const sheets::Section& then, bool thinHeader = false) {
    sheets::Design made = form(first);
    made.sections.push_back(then);
    made.thinHeader = thinHeader;
    return made;
}

// An A3 form of a block of questions under a thin header, then `areas` answer areas, those past the first page's foot
// on its second page, which holds little other print.
sheets::Design answerAreasOnASecondPage(const sheets::Section& block, int areas) {
    sheets::Design made = form(block, {Kind::Written, areas}, true);
    made.format = sheets::Format::A3;
    return made;
}

sheets::Sheet pupilsSheet(const sheets::Design& design, unsigned seed, sheets::Scanner scanner, int dpi = 200) {
    sheets::Answers answers = sheets::randomAnswers(design, seed);
    answers.sloppy = false;
    scanner.dpi = dpi;
    scanner.seed = seed;
    return sheets::make(design, answers, scanner);
}

// Columns of 50 rows of small circles under a header of thin print, as some schools print them.
sheets::Design thinColumnsOf50() {
    sheets::Design design = form({Kind::ChoiceRows, 200, 4, false, 12, 50});
    design.thinHeader = true;
    return design;
}

// The first pupil's sheet as the model paper, as an operator with no blank form left takes one.
QvPaperInfo firstPupilsSheetAsModel(const sheets::Design& design) {
    sheets::Answers answers = sheets::randomAnswers(design, 1);
    answers.sloppy = false;
    return matchingModelOf(design, answers);
}

struct Reading {
    QV_TASK_STATE state = QV_TASK_STATE_WAITING;
    QvPaperInfo paper;

    // The state, then each answer with a mark for its doubt: what the teacher gets.
    std::wstring text() const {
        std::wstring text = std::to_wstring(state);
        for (const QvQuestionInfo& question : paper.questions)
            text += L' ' + question.answer + (question.locationDoubt || question.unsure ? L"?" : L"");
        return text;
    }
};

Reading read(const cv::Mat& scan, const QvPaperInfo& model, const QvDiscernParams& params = {}) {
    Reading reading;
    cv::Mat joined;
    reading.state = qvDiscernPaper(scan, joined, reading.paper, params, QV_MARKING_MODE_TRACELESS, &model, true);
    return reading;
}

struct Grades {
    int right = 0;
    int doubtful = 0;
    int wrong = 0;  // without a doubt flag: the one that hurts a pupil
};

Grades grade(const Reading& reading, const QvPaperInfo& truth) {
    Grades grades;
    EXPECT_EQ(reading.paper.questions.size(), truth.questions.size());
    for (std::size_t i = 0; i < reading.paper.questions.size() && i < truth.questions.size(); ++i) {
        const QvQuestionInfo& question = reading.paper.questions[i];
        if (question.locationDoubt || question.unsure)
            ++grades.doubtful;
        else if (question.answer == truth.questions[i].answer)
            ++grades.right;
        else
            ++grades.wrong;
    }
    return grades;
}

// The sheet taken, and every answer read as marked.
void expectEveryAnswerRight(const Reading& reading, const QvPaperInfo& truth) {
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    const Grades grades = grade(reading, truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_EQ(grades.right, static_cast<int>(truth.questions.size()));
}

// A pupil's sheet of a design, as one print run and scanner leave it.
struct PupilsSheetCase {
    const char* name;
    const sheets::Design& design;
    unsigned seed;
    sheets::Scanner run;
};

TEST(PrintRuns, ALaterPrintRunIsReadRowByRow) {
    // Boxes with their letters inside, and small circles with theirs.
    const sheets::Design designs[] = {form(), form({Kind::ChoiceColumns, 60, 5, false, 12})};
    const sheets::Scanner runs[] = {
        {.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}},
        {.skew = 0.8, .shift = {10, -14}, .printScale = {0.973, 1.02}, .printTilt = {-0.0008, 0.0029}},
        {.skew = -0.5, .printScale = {1.027, 0.983}, .printTilt = {-0.0026, -0.0008}},
        {.quarterTurns = 2, .printScale = {0.985, 1.03}, .printTilt = {0.003, 0}},
    };
    for (const sheets::Design& design : designs) {
        const QvPaperInfo model = matchingModelOf(design);
        for (unsigned seed = 1; const sheets::Scanner& run : runs) {
            SCOPED_TRACE(testing::Message() << "circle " << design.sections[0].circle << ", seed " << seed);
            const sheets::Sheet sheet = pupilsSheet(design, seed++, run);
            expectEveryAnswerRight(read(sheet.image, model), sheet.truth);
        }
    }
}

// The quick matcher starts where the last sheet lay, and the SURF matcher at the speed that last worked.
TEST(PrintRuns, ASheetReadsAlikeWhateverWasReadBefore) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo pristine = matchingModelOf(design);
    const sheets::Sheet batch[] = {
        pupilsSheet(design, 1, {.printScale = {1.02, 0.98}}),
        pupilsSheet(design, 2, {.skew = 1, .shift = {-20, 12}, .printScale = {0.975, 1.025}}),
        pupilsSheet(design, 3, {.quarterTurns = 2, .printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}}),
        pupilsSheet(design, 4, {.skew = -1.5, .printScale = {0.99, 1.01}}),
    };
    std::vector<std::wstring> alone;
    for (const sheets::Sheet& sheet : batch)
        alone.push_back(read(sheet.image, QvPaperInfo(pristine)).text());
    for (const auto& order : {std::array{0, 1, 2, 3}, std::array{3, 2, 1, 0}, std::array{2, 0, 3, 1}}) {
        const QvPaperInfo model = pristine;
        for (const int sheet : order)
            EXPECT_EQ(read(batch[sheet].image, model).text(), alone[sheet])
                << "sheet " << sheet << " after " << order[0];
    }
}

// A colour scan as a 1-bit mode that spreads grey into dots gives it, at the scan's own resolution.
cv::Mat dotted(const cv::Mat& scan) {
    cv::Mat grey;
    cv::cvtColor(scan, grey, cv::COLOR_BGR2GRAY);
    return sheets::dithered(grey);
}

// A scan of 200 dpi as a scanner saves it in grey at 100 dpi.
cv::Mat greyAtHundredDpi(const cv::Mat& scan) {
    constexpr double kToHundredDpi = 0.5;
    cv::Mat grey;
    cv::cvtColor(scan, grey, cv::COLOR_BGR2GRAY);
    cv::resize(grey, grey, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
    return grey;
}

// A scan turned about its middle by `degrees`, counterclockwise, as a sheet fed askew lies on the glass.
cv::Mat turnedAbout(const cv::Mat& image, cv::Point2f centre, double degrees) {
    cv::Mat turned;
    cv::warpAffine(image, turned, cv::getRotationMatrix2D(centre, degrees, 1), image.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(255));
    return turned;
}

cv::Mat turnedAboutItsMiddle(const cv::Mat& scan, double degrees) {
    return turnedAbout(scan, cv::Point2f(scan.size()) / 2, degrees);
}

QvPaperInfo framedModelOf(const sheets::Design& design) {
    return framedOn(matchingModelOf(design), pupilsSheet(design, 0, {}));
}

// Each sheet of `batch` is read alone, with no answer wrong; then in each order, one after another through one model,
// each reads as it did alone.
template <std::size_t kSheets>
void expectReadAloneAsInEveryOrder(const QvPaperInfo& pristine, const sheets::Sheet (&batch)[kSheets],
                                   std::initializer_list<std::array<int, kSheets>> orders) {
    std::vector<std::wstring> alone;
    for (const sheets::Sheet& sheet : batch) {
        const Reading reading = read(sheet.image, QvPaperInfo(pristine));
        EXPECT_EQ(reading.state, QV_TASK_STATE_SUCCESS) << "sheet " << alone.size();
        EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
        alone.push_back(reading.text());
    }
    for (const std::array<int, kSheets>& order : orders) {
        const QvPaperInfo model = pristine;
        for (const int sheet : order)
            EXPECT_EQ(read(batch[sheet].image, model).text(), alone[sheet])
                << "sheet " << sheet << " after " << order[0];
    }
}

// Skewed so far that the SURF matcher misses them, and further from a sheet skewed the other way than the fit and the
// quick matcher reach from its place: found where the model lies, they read alone and in a batch alike. Straight sheets
// between them, shifted or of another print run, read alike too.
TEST(PrintRuns, SheetsSkewedFiveDegreesEitherWayAreReadInAnyOrder) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo pristine = framedModelOf(design);
    const sheets::Sheet batch[] = {
        pupilsSheet(design, 1, {.skew = 5}),
        pupilsSheet(design, 2, {.skew = -5, .printScale = {1, 1.015}}),
        pupilsSheet(design, 3, {.skew = 4.5}),
        pupilsSheet(design, 4, {.skew = -5.5}),
        pupilsSheet(design, 5, {.shift = {20, 20}}),
        pupilsSheet(design, 6, {.shift = {-20, 20}, .printScale = {1.02, 1}}),
    };
    expectReadAloneAsInEveryOrder(pristine, batch, {{0, 4, 1, 5, 2, 3}, {3, 4, 2, 5, 1, 0}, {1, 5, 3, 4, 0, 2}});
}

// Turned or shifted so far that part of them leaves the scan, which no matcher then takes, while a fit from where a
// sheet nearly as far off lay would place them: found by fits from the model's place turned either way, or from where
// the quick matcher points from it moved, they read alone as in a batch.
TEST(PrintRuns, SheetsPastTheEdgeOfTheScanReadAloneAsInABatch) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo pristine = framedModelOf(design);
    const sheets::Sheet batch[] = {
        pupilsSheet(design, 1, {.skew = 7}),         pupilsSheet(design, 2, {.skew = 8.5}),
        pupilsSheet(design, 3, {.skew = -7}),        pupilsSheet(design, 4, {.skew = -9.5}),
        pupilsSheet(design, 5, {.shift = {0, 120}}), pupilsSheet(design, 6, {.shift = {0, 150}}),
    };
    expectReadAloneAsInEveryOrder(pristine, batch, {{0, 1, 2, 3, 4, 5}, {2, 3, 0, 1, 4, 5}});
}

// Fed 6 cm high, a sheet of six blocks of twenty questions, alike but for their numbers, has its first block off the
// scan. The fit from a far start settled it a block off, the model's first block on the sheet's second and its last on
// the paper below the sheet's last, and 77 of its 120 answers were read from the block after theirs without a doubt.
TEST(PrintRuns, ASheetFedSoFarThatABlockLeavesTheScanIsNotReadABlockOff) {
    sheets::Design design = form({Kind::ChoiceColumns, 120, 5, false, 0, 10, sheets::Letters::None});
    design.thinHeader = true;
    const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 1, {}));
    const sheets::Sheet sheet =
        pupilsSheet(design, 131035, {.skew = -1.4864, .shift = {0, -240}, .printScale = {0.9885, 1.0234}});
    const Reading reading = read(sheet.image, QvPaperInfo(model));
    EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
}

// Turned 8 degrees, past the 5 or so that a fit from where the model lies reaches, a sheet of empty circles settled a
// few degrees short of its place with just enough of the model's corners agreeing, and there none of its questions
// showed the model's print: it was refused as another form. A fit begun turned as the far starts are reads it, alone
// and after a straight sheet alike.
TEST(PrintRuns, ASheetTurnedPastTheFitsReachIsReadWhereTheFitFromTheModelsPlaceFellShort) {
    const sheets::Design design = form({Kind::ChoiceColumns, 40, 4, false, 20, 5, sheets::Letters::None});
    const QvPaperInfo model = framedModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(design, 4, {.printScale = {1.01, 0.99}});
    const cv::Mat turned = turnedAboutItsMiddle(sheet.image, -8);
    for (const cv::Mat& scan : {turned, greyAtHundredDpi(turned)}) {
        const Reading alone = read(scan, QvPaperInfo(model));
        expectEveryAnswerRight(alone, sheet.truth);
        const QvPaperInfo running = model;
        read(pupilsSheet(design, 5, {}).image, running);
        EXPECT_EQ(read(scan, running).text(), alone.text());
    }
}

// Read after a sheet turned 5 degrees the other way, the fit from where that one lay had to turn a sheet of 1.5 degrees
// by 6.5, further than from where the model lies and past half its reach, and came to rest short of the page's turn:
// 164 of the 200 answers were in doubt and one was read from the row beside it without a doubt. That fit is not
// taken, and the sheet reads as alone.
TEST(PrintRuns, AFitFromTheSheetBeforeThatTurnedThePageFurtherThanFromTheModelsPlaceIsNotTaken) {
    const sheets::Design design = thinColumnsOf50();
    const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 0, {}));
    const auto scannedAt150Dpi = [](const sheets::Sheet& sheet, double degrees) {
        constexpr double kTo150Dpi = 0.75;
        cv::Mat scan;
        cv::resize(turnedAboutItsMiddle(sheet.image, degrees), scan, {}, kTo150Dpi, kTo150Dpi, cv::INTER_AREA);
        return scan;
    };
    const sheets::Sheet sheet = pupilsSheet(design, 3, {});
    const cv::Mat scan = scannedAt150Dpi(sheet, 1.5);
    const Reading alone = read(scan, QvPaperInfo(model));
    ASSERT_EQ(alone.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(alone, sheet.truth).wrong, 0);
    const QvPaperInfo running = model;
    read(scannedAt150Dpi(pupilsSheet(design, 2, {}), -5), running);
    const Reading after = read(scan, running);
    EXPECT_EQ(grade(after, sheet.truth).wrong, 0);
    EXPECT_EQ(after.text(), alone.text());
}

// A later print run 3 % wider and 3 % shorter, lying 80 pixels to the left: further than the fit reaches from the
// model's place, of a size that the quick matcher takes nowhere, and partly off the scan, where SURF takes no page.
// From the far start moved right, the quick matcher found the page a column of its grid to the right, where the grid
// agrees and little else does, and the fit settled it there at a share of 0.27: 30 answers were read from the next
// column's questions without a doubt. The votes of the fit's telling corners reach the page's own place now, a column
// of 155 pixels away, where far more of the print agrees.
TEST(PrintRuns, APrintRunLyingFarOffIsNotSettledAColumnOfItsGridOff) {
    const sheets::Design design = form();
    const QvPaperInfo pristine = framedModelOf(design);
    const sheets::Sheet batch[] = {
        pupilsSheet(design, 7, {.shift = {-80, 0}, .printScale = {1.03, 0.97}}),
        pupilsSheet(design, 8, {.printScale = {1.03, 0.97}}),
    };
    expectReadAloneAsInEveryOrder(pristine, batch, {{1, 0}});
    EXPECT_EQ(grade(read(batch[0].image, QvPaperInfo(pristine)), batch[0].truth).right, 60);
}

// The same on scans of another resolution than the model's, smaller, larger and between the usual ones, where the
// model's place is where it lies on the scan as that resolution draws it: the first sheet of such a batch is found
// there as the sheets after it are found where the one before lay.
TEST(PrintRuns, SheetsTurnedFarOnScansOfAnotherResolutionReadAloneAsInABatch) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo pristine = framedModelOf(design);
    for (const int dpi : {100, 150, 300}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const sheets::Sheet batch[] = {
            pupilsSheet(design, 1, {}, dpi),
            pupilsSheet(design, 2, {.skew = 5}, dpi),
            pupilsSheet(design, 3, {.skew = -7}, dpi),
            pupilsSheet(design, 4, {.shift = {0, 120}}, dpi),
        };
        expectReadAloneAsInEveryOrder(pristine, batch, {{0, 1, 2, 3}, {3, 2, 1, 0}});
    }
}

// A sheet of another print run that lies a row or two off where the one before lay: a fit from there could settle a row
// off, or squeezed between two rows, and every answer would be its neighbour's.
TEST(PrintRuns, ASheetFarFromTheOneBeforeIsNotReadARowOff) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo pristine = matchingModelOf(design);
    const sheets::Sheet before = pupilsSheet(design, 1, {});
    const cv::Point2d shifts[] = {{0, 60}, {0, 80}, {0, 96}, {30, 80}, {0, -90}, {-80, 0}, {60, 0}, {0, 120}};
    for (unsigned seed = 2; const cv::Point2d shift : shifts) {
        SCOPED_TRACE(testing::Message() << "shift " << shift);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, {.shift = shift, .printScale = {1.015, 1.02}});
        const QvPaperInfo model = pristine;
        ASSERT_EQ(read(before.image, model).state, QV_TASK_STATE_SUCCESS);
        const Reading reading = read(sheet.image, model);
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
        EXPECT_EQ(reading.text(), read(sheet.image, QvPaperInfo(pristine)).text());
    }
}

// A sheet shifted further than the fit reaches from where the model lies, or from where the sheet before lay: the fit
// settled it where a little of the print agreed by chance, a column or rows off. Here columns of 50 rows shifted 90
// pixels up, read after a sheet that lay where the model does, and rows of boxes shifted 120 across, scanned in grey at
// 100 dpi and read through a pupil's sheet. Neither has an answer wrong, and each reads after an unshifted sheet as
// it does alone.
TEST(PrintRuns, ASheetShiftedFurtherThanTheFitReachesIsNotReadWhereItsPrintAgreesByChance) {
    const sheets::Design longColumns = thinColumnsOf50();
    const struct {
        sheets::Design design;
        bool throughAPupilsSheet;
        bool atHundredDpi;
        cv::Point2d shift;
        unsigned seed;
    } cases[] = {{longColumns, false, false, {0, -90}, 9}, {form(), true, true, {120, 0}, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift);
        sheets::Answers modelsPupil = sheets::randomAnswers(c.design, 1);
        modelsPupil.sloppy = false;
        const QvPaperInfo pristine =
            c.throughAPupilsSheet ? matchingModelOf(c.design, modelsPupil) : matchingModelOf(c.design);
        const auto scanned = [&](const sheets::Sheet& sheet) {
            return c.atHundredDpi ? greyAtHundredDpi(sheet.image) : sheet.image;
        };
        const sheets::Sheet before = pupilsSheet(c.design, 1, {});
        const sheets::Sheet sheet = pupilsSheet(c.design, c.seed, {.shift = c.shift, .printScale = {1.015, 1.02}});
        const Reading alone = read(scanned(sheet), QvPaperInfo(pristine));
        if (alone.state == QV_TASK_STATE_SUCCESS) {
            EXPECT_EQ(grade(alone, sheet.truth).wrong, 0);
        }
        const QvPaperInfo model = pristine;
        ASSERT_EQ(read(scanned(before), model).state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(read(scanned(sheet), model).text(), alone.text());
    }
}

// A column shifted off the foot of a dotted scan at 100 dpi: past the edge the join paints white paper, against which
// the print of the options left on the scan passed for marks, and a question whose mark lay past the edge was read as
// its three empty options filled, without a doubt.
TEST(PrintRuns, AnOptionPastTheScansEdgeIsNoPaperToReadAMarkOn) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo model = firstPupilsSheetAsModel(design);
    const sheets::Sheet sheet =
        pupilsSheet(design, 13, {.shift = {0, 120}, .paperGray = 235, .printScale = {1.015, 1.02}});
    const Reading reading = read(sheets::dithered(greyAtHundredDpi(sheet.image)), model);
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_GE(grades.right, 75);
}

// White paper over options inside the scan, as a fold under the sheet's foot leaves it, or a band that a scan left
// inside its edge: no mark there can be seen, and a question with an option so hidden was read as left empty where
// its mark lay under the paper. The last row of options of the last block is hidden here, the page where it lies.
TEST(PrintRuns, AnOptionUnderWhitePaperIsInDoubt) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    sheets::Answers modelsPupil = sheets::randomAnswers(design, 1);
    modelsPupil.sloppy = false;
    for (const QvPaperInfo& model : {matchingModelOf(design), matchingModelOf(design, modelsPupil)}) {
        sheets::Sheet sheet = pupilsSheet(design, 13, {});
        const cv::Point offset = sheet.truth.pages[0].position.boundingRect().tl();
        constexpr int kLastRow = 4;
        for (int question = 80; question < 85; ++question) {
            const cv::Rect option = sheet.truth.questions[question].itemPos[kLastRow];
            cv::rectangle(sheet.image, (option.tl() - cv::Point(3, 3)) * 2 + offset,
                          (option.br() + cv::Point(3, 3)) * 2 + offset, cv::Scalar::all(255), cv::FILLED);
        }
        const Reading reading = read(sheet.image, model);
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
        for (int question = 80; question < 85; ++question)
            EXPECT_TRUE(reading.paper.questions[question].locationDoubt) << "question " << question + 1;
    }
}

// Another print run may be wider and shorter than the model's at once, or narrower and taller, where the SURF matcher's
// place, of one scale for both axes, lies furthest off at the page's corners. Each reads alone, and as in a batch.
TEST(PrintRuns, ALaterPrintRunOfAnotherShapeReadsAloneAsInABatch) {
    const sheets::Design design = form({Kind::ChoiceColumns, 85, 5});
    const QvPaperInfo pristine = matchingModelOf(design);
    for (const int dpi : {150, 200, 300}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const sheets::Sheet batch[] = {
            pupilsSheet(design, 1, {.printScale = {1.03, 0.97}, .printTilt = {0, -0.0005}}, dpi),
            pupilsSheet(design, 2, {.printScale = {0.97, 1.03}, .printTilt = {0, -0.0005}}, dpi),
            pupilsSheet(design, 3, {.printScale = {1.017, 0.972}, .printTilt = {-0.002, -0.0028}}, dpi),
        };
        expectReadAloneAsInEveryOrder(pristine, batch, {{0, 1, 2}, {2, 1, 0}});
    }
}

// Under white paper, as if a strip had been stuck over it. The scan is at 200 dpi.
void hideQuestion(sheets::Sheet& sheet, int question) {
    const cv::Point offset = sheet.truth.pages[0].position.boundingRect().tl();
    const cv::Point margin(2, 2);
    const cv::Rect pos = sheet.truth.questions[question].pos.front();
    cv::rectangle(sheet.image, (pos.tl() - margin) * 2 + offset, (pos.br() + margin) * 2 + offset, cv::Scalar::all(255),
                  cv::FILLED);
}

void hideFirstQuestions(sheets::Sheet& sheet, int count) {
    for (int i = 0; i < count; ++i)
        hideQuestion(sheet, i);
}

// A scan of 200 dpi as a 1-bit mode at 100 dpi saves it, black below `inkBelow`.
cv::Mat oneBitAtHundredDpi(const cv::Mat& scan, int inkBelow) {
    constexpr double kToHundredDpi = 0.5;
    cv::Mat oneBit;
    cv::cvtColor(scan, oneBit, cv::COLOR_BGR2GRAY);
    cv::resize(oneBit, oneBit, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
    cv::threshold(oneBit, oneBit, inkBelow, UCHAR_MAX, cv::THRESH_BINARY);
    return oneBit;
}

// A pupil's pencil letter, A to D in turn, against the right of each number printed above a column of options, or a
// few pixels before each number printed before a row of them.
void writeBesideEachNumber(sheets::Sheet& sheet, Kind kind) {
    constexpr double kLetterScale = 0.55;
    constexpr int kPencil = 90;          // grey level
    constexpr int kStroke = 2;           // pixels of the 200-dpi scan
    constexpr int kPastTheMiddle = 1;    // page pixels, from the middle of the question's column
    constexpr int kBaseline = 8;         // page pixels below the top of its number
    constexpr int kBeforeTheNumber = 6;  // page pixels
    constexpr int kBelowTheMiddle = 3;   // page pixels, of the letter's baseline below the middle of the row
    const cv::Point offset = sheet.truth.pages[0].position.boundingRect().tl();
    for (std::size_t i = 0; i < sheet.truth.questions.size(); ++i) {
        const cv::Rect pos = sheet.truth.questions[i].pos.front();
        const cv::Point at = kind == Kind::ChoiceColumns
                                 ? cv::Point(pos.x + pos.width / 2 + kPastTheMiddle, pos.y + kBaseline)
                                 : cv::Point(pos.x - kBeforeTheNumber, pos.y + pos.height / 2 + kBelowTheMiddle);
        cv::putText(sheet.image, std::string(1, static_cast<char>('A' + i % 4)), at * 2 + offset,
                    cv::FONT_HERSHEY_SIMPLEX, kLetterScale, cv::Scalar::all(kPencil), kStroke);
    }
}

sheets::Design printedIn(sheets::Ink ink, const sheets::Section& grid) {
    sheets::Design design = form(grid);
    design.print = ink;
    return design;
}

// Pencil is far darker than the print of a form printed in a pale colour. Its print gives the quick matcher no
// corners to settle a page on, little of it is as dark as ink is elsewhere, and a mark that runs over an option's
// ring outweighs all the print around it, on the sheet and on a model that is a pupil's sheet. Where the model's own
// marks run over its rings, and where the print is paler still, a few questions may be doubted.
TEST(PrintRuns, AFormPrintedInAPaleColourIsReadThroughItsBlankFormOrAPupilsSheet) {
    constexpr sheets::Ink kPale{.blue = 150, .green = 150, .red = 240};
    constexpr sheets::Ink kPaler{.blue = 185, .green = 185, .red = 250};
    constexpr int kFewDoubted = 4;
    const struct {
        sheets::Design own;
        sheets::Design otherPitch;
        int mostDoubtedThroughBlank;
    } forms[] = {
        {printedIn(kPale, {Kind::ChoiceColumns, 40, 4, false, 16}),
         printedIn(kPale, {Kind::ChoiceColumns, 40, 5, false, 16}), 0},
        {printedIn(kPaler, {Kind::ChoiceRows, 40, 4, false, 16}),
         printedIn(kPaler, {Kind::ChoiceRows, 40, 5, false, 16}), kFewDoubted},
    };
    for (const auto& [design, otherPitch, mostDoubtedThroughBlank] : forms) {
        sheets::Answers firstPupils = sheets::randomAnswers(design, 1);
        firstPupils.sloppy = false;
        const struct {
            const char* name;
            QvPaperInfo model;
            int mostDoubted;
        } models[] = {{"blank form", matchingModelOf(design), mostDoubtedThroughBlank},
                      {"a pupil's sheet", matchingModelOf(design, firstPupils), kFewDoubted}};
        for (const auto& [name, model, mostDoubted] : models) {
            SCOPED_TRACE(testing::Message() << "print " << design.print.blue << ", through " << name);
            const sheets::Sheet sheets[] = {
                pupilsSheet(design, 2, {}),
                pupilsSheet(design, 3, {.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}}),
                pupilsSheet(design, 4, {.skew = -0.5, .printScale = {0.973, 1.02}}),
            };
            for (const sheets::Sheet& sheet : sheets) {
                const Reading reading = read(sheet.image, model);
                ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS) << &sheet - sheets;
                const Grades grades = grade(reading, sheet.truth);
                EXPECT_EQ(grades.wrong, 0);
                EXPECT_GE(grades.right, static_cast<int>(sheet.truth.questions.size()) - mostDoubted)
                    << &sheet - sheets;
            }
            EXPECT_EQ(read(pupilsSheet(otherPitch, 5, {}).image, model).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
        }
    }
}

// Every sheet is held against the model's pages. The check of a form printed paler than pencil raised the levels of
// the model's print that it compared in the model's own page, by 7 grey levels here: each sheet after the first met
// another model than the first did.
TEST(PrintRuns, ReadingASheetLeavesTheModelsPagesAsTheyWere) {
    constexpr sheets::Ink kPale{.blue = 150, .green = 150, .red = 240};
    const sheets::Design design = printedIn(kPale, {Kind::ChoiceColumns, 40, 4, false, 16});
    const QvPaperInfo model = matchingModelOf(design);
    std::vector<cv::Mat> before;
    for (const cv::Mat& page : model.modelPages.pageGrayImgs)
        before.push_back(page.clone());
    ASSERT_EQ(read(pupilsSheet(design, 2, {}).image, model).state, QV_TASK_STATE_SUCCESS);
    ASSERT_EQ(model.modelPages.pageGrayImgs.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(cv::norm(model.modelPages.pageGrayImgs[i], before[i], cv::NORM_INF), 0) << "page " << i;
}

TEST(PrintRuns, ForeignGridsUnderTheSameHeaderAreRefusedAndHiddenRowsDoubted) {
    const QvPaperInfo model = matchingModelOf(form());
    const cv::Mat foreign[] = {
        pupilsSheet(form({Kind::ChoiceRows, 60, 5}), 5, {}).image,
        pupilsSheet(form({Kind::ChoiceColumns, 85, 4}), 6, {.printScale = {1.01, 0.99}}).image,
        cv::Mat(pupilsSheet(form(), 7, {}).image.size(), CV_8UC3, cv::Scalar::all(255)),
    };
    for (const cv::Mat& scan : foreign) {
        const QV_TASK_STATE state = read(scan, model).state;
        EXPECT_TRUE(state == QV_TASK_STATE_TOO_MANY_DOUBTS || state == QV_TASK_STATE_PAGE_NOT_FOUND)
            << &scan - foreign << ": " << state;
    }

    constexpr int kHidden = 9;
    sheets::Sheet sheet = pupilsSheet(form(), 8, {});
    hideFirstQuestions(sheet, kHidden);
    const Reading reading = read(sheet.image, model);
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    for (int i = 0; i < kHidden; ++i)
        EXPECT_TRUE(reading.paper.questions[i].locationDoubt) << i;
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_EQ(grades.right + kHidden, static_cast<int>(sheet.truth.questions.size()));
}

// A grid of twice the rows in the same frame: each column of questions shrunk to half its height and repeated, so
// that every other row lies where the model has one.
cv::Mat withTwiceTheRows(const sheets::Sheet& sheet) {
    const cv::Point offset = sheet.truth.pages[0].position.boundingRect().tl();
    std::map<int, cv::Rect> columns;
    for (const QvQuestionInfo& question : sheet.truth.questions)
        columns[question.pos.front().x] |= question.pos.front();
    cv::Mat scan = sheet.image.clone();
    for (const auto& [x, column] : columns) {
        const cv::Rect area(column.tl() * 2 + offset, column.size() * 2);
        cv::Mat half;
        cv::resize(scan(area), half, {area.width, area.height / 2}, 0, 0, cv::INTER_AREA);
        half.copyTo(scan(cv::Rect(area.tl(), half.size())));
        half.copyTo(scan(cv::Rect(area.tl() + cv::Point(0, half.rows), half.size())));
    }
    return scan;
}

// A dotted scan is softened to be read as its grey, and its print is held against the model's spread as far as the
// dots were at most: spread further, the half-height rows of the real form's page of twice the rows passed for the
// model's own around most of its questions, and the page was taken through two of its pupils' sheets with every
// answer empty. Such a page of a generated form, dotted on tinted paper, is refused, and the form's own sheet read.
TEST(PrintRuns, ADottedPageOfTwiceTheRowsIsAnotherForm) {
    const sheets::Design design = form();
    const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 0, {}));
    const sheets::Sheet sheet = pupilsSheet(design, 5, {.paperGray = 235});
    EXPECT_EQ(read(dotted(withTwiceTheRows(sheet)), QvPaperInfo(model)).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
    const Reading own = read(dotted(sheet.image), QvPaperInfo(model));
    ASSERT_EQ(own.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(own, sheet.truth).wrong, 0);
}

// A column of ten boxed rows on grey bands, where the sheet's column goes on for ten more in the same frame: dotted,
// the place one row on from the model's last shows the band's dots and passes for neither the model's print nor its
// frame, so only the last question's print shown two rows on and four rows on tells the grid that goes on; its marks
// were lost without a word.
TEST(PrintRuns, ADottedColumnThatGoesOnWhereTheModelsEndsIsAnotherForm) {
    const auto column = [](int count) {
        return form({Kind::ChoiceRows, count, 5, false, 0, 50, sheets::Letters::None, true, 1, true});
    };
    const QvPaperInfo model = matchingModelOf(column(10));
    const sheets::Scanner run{.skew = 0.3, .printScale = {0.99, 1.01}};
    EXPECT_EQ(read(dotted(pupilsSheet(column(20), 5, run).image), QvPaperInfo(model)).state,
              QV_TASK_STATE_TOO_MANY_DOUBTS);
    const sheets::Sheet own = pupilsSheet(column(10), 6, run);
    const Reading reading = read(dotted(own.image), QvPaperInfo(model));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(reading, own.truth).wrong, 0);
}

// Through a pupil's sheet, the working in its answer areas and the marker's strokes there are that pupil's, as its
// marks are, and so is what a corner beside a mark takes in of it: on another pupil's sheet those corners agree with no
// place, and held as the form's print that tells a row off they outweighed the rest. A later print run turned 1.5
// degrees, whose print agreed with its place at 0.75, was refused as lying a row off (three questions over answer
// areas written in); one of columns of 25 large circles had every answer left in doubt.
TEST(PrintRuns, APupilsInkOnTheModelTellsNoPlace) {
    sheets::Design overAreas = form({Kind::ChoiceRows, 3, 4, false, 14, 5, sheets::Letters::Inside, false, 1.4, false});
    overAreas.thinHeader = true;
    overAreas.sections.push_back({Kind::Written, 3});
    sheets::Design largeCircles =
        form({Kind::ChoiceColumns, 60, 4, false, 24, 25, sheets::Letters::Before, true, 1, false});
    largeCircles.thinHeader = true;
    const PupilsSheetCase cases[] = {
        {"three questions over answer areas",
         overAreas,
         89107,
         {.skew = -1.462,
          .shift = {22.93, -8.04},
          .printScale = {1.02696, 0.97962},
          .printTilt = {-0.0019048, 0.00066932}}},
        {"columns of 25 large circles",
         largeCircles,
         505,
         {.skew = 1.1214,
          .shift = {-24.56, 12.33},
          .printScale = {1.01877, 0.97454},
          .printTilt = {0.00093873, 0.0000556}}},
    };
    for (const auto& [name, design, seed, run] : cases) {
        SCOPED_TRACE(name);
        const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 1, {}));
        const sheets::Sheet sheet = pupilsSheet(design, seed, run);
        expectEveryAnswerRight(read(sheet.image, QvPaperInfo(model)), sheet.truth);
    }
}

// Three questions in circles of 24 pixels: one hidden row is a third of the grid, yet the two left show the form; a
// grid of one more option at the same pitch differs from it only beyond the last option.
TEST(PrintRuns, AFewQuestionsTellTheirFormFromOneWithAnOptionMore) {
    const sheets::Design design = form({Kind::ChoiceRows, 3, 4, false, 24});
    const QvPaperInfo model = matchingModelOf(design);
    const cv::Mat optionMore = pupilsSheet(form({Kind::ChoiceRows, 3, 5, false, 24}), 5, {}).image;
    EXPECT_EQ(read(optionMore, QvPaperInfo(model)).state, QV_TASK_STATE_TOO_MANY_DOUBTS);

    sheets::Sheet sheet = pupilsSheet(design, 8, {.printScale = {1.01, 0.99}});
    hideFirstQuestions(sheet, 1);
    const Reading reading = read(sheet.image, QvPaperInfo(model));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    EXPECT_TRUE(reading.paper.questions[0].locationDoubt);
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_EQ(grades.right, 2);
}

// A row on a grey band goes on past its last option with the band's tint, which the model's print does not count as
// ink, and which a dotted scan breaks into dots that do: such a sheet of three questions in boxes was refused as a grid
// of an option more. On a tint only an option's ring tells one there. Elsewhere ink still does: without a tint, rows
// boxed by five under columns of 50, dotted, were taken with answers read from other questions where ink alone did not
// count.
TEST(PrintRuns, ADottedTintPastTheLastOptionIsNoOptionMore) {
    sheets::Design banded = form({Kind::ChoiceRows, 3, 4, false, 0, 5, sheets::Letters::Inside, true, 1, false});
    banded.sections.push_back({Kind::Written, 1});
    const sheets::Sheet sheet =
        pupilsSheet(banded, 58402, {.skew = -0.8334, .shift = {-14.38, 11.43}, .printTilt = {0.00018874, -0.00125}});
    expectEveryAnswerRight(read(dotted(sheet.image), QvPaperInfo(matchingModelOf(banded))), sheet.truth);

    sheets::Section columns{Kind::ChoiceRows, 20, 4, false, 24, 50, sheets::Letters::None, false, 1.4, true};
    sheets::Design design = form(columns);
    design.thinHeader = true;
    columns.rowsPerBox = 5;
    sheets::Design boxedByFive = form(columns);
    boxedByFive.thinHeader = true;
    const cv::Mat other = pupilsSheet(boxedByFive, 182, {.skew = 0.7672, .printScale = {1.00308, 0.98996}}).image;
    EXPECT_EQ(read(dotted(other), QvPaperInfo(matchingModelOf(design))).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
}

// Dotted at 200 dpi, circles with their letters printed before them were found on the letters, 8 pixels to the left,
// where the page's fit lay right and the model's own places showed its print: every question was unlike the model's
// print where it was found, and the sheet was refused. Held where the model has them, they read. The sheet lies at
// the edge of that search's reach: its run is kept to the digit, as rounded it is found on its circles.
TEST(PrintRuns, OptionsFoundOffTheirPrintAreHeldWhereTheModelHasThem) {
    sheets::Design design = form({Kind::ChoiceRows, 40, 5, false, 14, 5, sheets::Letters::Before, false, 1, true});
    design.thinHeader = true;
    const sheets::Sheet sheet = pupilsSheet(design, 1903,
                                            {.skew = -0.79777178886455458,
                                             .shift = {-19.313707892818464, -0.017036808849137941},
                                             .paperGray = 238,
                                             .printScale = {0.97912650535717771, 1.0019611648730997},
                                             .printTilt = {-0.00067795936744247326, 0.0011299643123264215}});
    expectEveryAnswerRight(read(dotted(sheet.image), QvPaperInfo(matchingModelOf(design))), sheet.truth);
}

// A model's questions may be drawn or moved after sheets have been read against it: a sheet is then held against the
// print where they stand, as with a model that never read a sheet.
TEST(PrintRuns, AModelsQuestionsRedrawnAfterASheetAreHeldAgainstThePrintWhereTheyStand) {
    const sheets::Design design = form({Kind::ChoiceRows, 3, 4, false, 24});
    const sheets::Sheet sheet = pupilsSheet(form({Kind::ChoiceRows, 3, 5, false, 24}), 5, {});
    const auto withAnOptionMore = [](QvPaperInfo& model) {
        for (QvQuestionInfo& question : model.questions) {
            const cv::Point pitch = question.itemPos[1].tl() - question.itemPos[0].tl();
            question.itemPos.push_back(question.itemPos.back() + pitch);
            question.itemText.emplace_back(L"E");
            question.pos[0] |= question.itemPos.back();
        }
    };
    QvPaperInfo model = matchingModelOf(design);
    const Reading before = read(sheet.image, model);
    withAnOptionMore(model);
    QvPaperInfo fresh = matchingModelOf(design);
    withAnOptionMore(fresh);
    const Reading after = read(sheet.image, fresh);
    EXPECT_NE(after.text(), before.text());
    EXPECT_EQ(read(sheet.image, model).text(), after.text());
}

// Columns of four options that end just above the frame, and a form of five under the same header, whose fifth lies
// where the model's frame runs: the only print that differs.
TEST(PrintRuns, AFifthOptionWhereTheModelsFrameRunsIsAnotherForm) {
    for (const int circle : {14, 16}) {
        SCOPED_TRACE(circle);
        const sheets::Design design = form({Kind::ChoiceColumns, 40, 4, false, circle});
        const QvPaperInfo model = matchingModelOf(design);
        const cv::Mat fifth = pupilsSheet(form({Kind::ChoiceColumns, 40, 5, false, circle}), 7, {}).image;
        EXPECT_NE(read(fifth, QvPaperInfo(model)).state, QV_TASK_STATE_SUCCESS);

        const sheets::Sheet own = pupilsSheet(design, 4, {.printScale = {1.02, 0.98}});
        const Reading reading = read(own.image, QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, own.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_EQ(grades.right, static_cast<int>(own.truth.questions.size()));
    }
}

// Where a pupil writes beneath a question, at 200 dpi.
void writeBelow(sheets::Sheet& sheet, int question, const std::string& note) {
    const cv::Point offset = sheet.truth.pages[0].position.boundingRect().tl();
    const cv::Rect pos = sheet.truth.questions[question].pos.front();
    cv::putText(sheet.image, note, cv::Point(pos.x, pos.br().y + pos.height) * 2 + offset,
                cv::FONT_HERSHEY_SCRIPT_SIMPLEX, 1.3, cv::Scalar(60, 60, 60), 3);
}

// Columns of 20 rows, and forms of 25 and of 15 at the same pitch under the same header: the rows that they share
// show the same print, and the others only differ where the model's columns end, or where theirs do. Where the foot
// of a column is hidden, or written under, the grid neither goes on nor ends early.
TEST(PrintRuns, AGridOfMoreOrFewerRowsAtTheSamePitchIsAnotherForm) {
    constexpr int kRows = 20;
    constexpr int kColumns = 3;
    const sheets::Design design = form({Kind::ChoiceRows, kColumns * kRows, 4, false, 12, kRows});
    const QvPaperInfo model = matchingModelOf(design);
    constexpr int kOtherQuestions = 75;  // three columns of 25 rows, or five of 15
    for (const int rows : {25, 15}) {
        const cv::Mat other = pupilsSheet(form({Kind::ChoiceRows, kOtherQuestions, 4, false, 12, rows}), 7, {}).image;
        EXPECT_EQ(read(other, QvPaperInfo(model)).state, QV_TASK_STATE_TOO_MANY_DOUBTS) << rows;
    }

    sheets::Sheet hidden = pupilsSheet(design, 4, {.printScale = {1.02, 0.98}});
    sheets::Sheet noted = pupilsSheet(design, 5, {.printScale = {0.98, 1.01}});
    std::vector<int> feet;
    for (int column = 0; column < kColumns; ++column) {
        hideQuestion(hidden, feet.emplace_back(column * kRows + kRows - 1));
        writeBelow(noted, feet.back(), "seen twice");
    }
    const Reading reading = read(hidden.image, QvPaperInfo(model));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    for (const int foot : feet)
        EXPECT_TRUE(reading.paper.questions[foot].locationDoubt) << foot;
    EXPECT_EQ(grade(reading, hidden.truth).wrong, 0);
    const Reading notes = read(noted.image, QvPaperInfo(model));
    ASSERT_EQ(notes.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(notes, noted.truth).wrong, 0);

    // An examination of fewer questions than the form prints: the model's own grid goes on after them.
    constexpr int kAsked = kRows - 2;
    QvPaperInfo fewer = matchingModelOf(design);
    sheets::Sheet own = pupilsSheet(design, 6, {});
    for (int i = kColumns * kRows - 1; i >= 0; --i) {
        if (i % kRows >= kAsked) {
            fewer.questions.erase(fewer.questions.begin() + i);
            own.truth.questions.erase(own.truth.questions.begin() + i);
        }
    }
    const Reading asked = read(own.image, fewer);
    ASSERT_EQ(asked.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(asked, own.truth).wrong, 0);
}

// Forms under the same header whose grids differ from the model's in one thing. Each was taken, its answers read from
// other questions or its marks lost without a word, and is another form; a later print run of the model's own form
// reads, with no answer wrong.
TEST(PrintRuns, OtherGridsUnderTheSameHeaderAreAnotherForm) {
    using Letters = sheets::Letters;
    const auto overAnswerAreas = [](int options) {
        return form({Kind::ChoiceColumns, 10, options, false, 12, 25, Letters::None, true, 1, false},
                    {Kind::Written, 5}, true);
    };
    const auto lettered = [](Letters letters) {
        return form({Kind::ChoiceColumns, 60, 5, false, 12, 15, letters, false, 1, false});
    };
    const auto shortColumns = [](int rows) {
        return form({Kind::ChoiceRows, 20, 5, false, 14, rows, Letters::None, false, 1, false});
    };
    const auto shadedOvals = [](int circle, int rowsPerBox, bool framed) {
        sheets::Design made =
            form({Kind::ChoiceRows, 40, 5, false, circle, rowsPerBox, Letters::Inside, true, 1.4, framed});
        made.thinHeader = ! framed;
        return made;
    };
    const auto blocksOfLetteredOvals = [](int rowsPerBox) {
        sheets::Design made = form({Kind::ChoiceRows, 20, 5, false, 24, rowsPerBox, Letters::Before, true, 1.4, false});
        made.thinHeader = true;
        return made;
    };
    const auto overRightOrWrong = [](int count) {
        return form({Kind::ChoiceRows, count, 4, false, 14, 5, Letters::None, true, 1.4, true},
                    {Kind::ChoiceColumns, 10, 2, false, 14, 5, Letters::None, true, 1.4, true});
    };
    const auto letteredOverRows = [](Letters letters) {
        return form({Kind::ChoiceColumns, 20, 4, false, 20, 5, letters, true, 1.4, false},
                    {Kind::ChoiceRows, 10, 4, false, 20, 5, Letters::Inside, true, 1.4, false});
    };
    const auto boxesOverRightOrWrong = [](int count) {
        return form({Kind::ChoiceColumns, count, 5, false, 0, 25, Letters::Before, false, 1, true},
                    {Kind::ChoiceColumns, 15, 2, false, 0, 25, Letters::Before, false, 1, true}, true);
    };
    const auto rightOrWrongAfterAFew = [](int count) {
        return form({Kind::ChoiceColumns, count, 4, false, 24, 10, Letters::Before, true, 1, true},
                    {Kind::ChoiceRows, 5, 2, false, 24, 10, Letters::Before, true, 1, true}, true);
    };
    const auto framedColumnsOverFive = [](int count) {
        return form({Kind::ChoiceColumns, count, 4, false, 20, 10, Letters::None, false, 1, true},
                    {Kind::ChoiceColumns, 5, 4, false, 20, 10, Letters::None, false, 1, true});
    };
    const auto columnsOverFive = [](int count) {
        return form({Kind::ChoiceColumns, count, 4, false, 14, 5, Letters::Before, true, 1, true},
                    {Kind::ChoiceColumns, 5, 4, false, 14, 5, Letters::Before, true, 1, true});
    };
    const auto rowsOverFive = [](int count) {
        return form({Kind::ChoiceRows, count, 4, false, 14, 5, Letters::Inside, false, 1.4, true},
                    {Kind::ChoiceColumns, 5, 4, false, 14, 5, Letters::Inside, false, 1.4, true});
    };
    const auto fewColumnsOverTen = [](int options) {
        sheets::Design made = form({Kind::ChoiceColumns, 3, options, false, 16, 5, Letters::Before, true, 1, false},
                                   {Kind::ChoiceColumns, 10, 4, false, 16, 5, Letters::Before, true, 1, false}, true);
        made.sections.push_back({Kind::Written, 3});
        return made;
    };
    const auto oneColumn = [](int count) {
        sheets::Design made = form({Kind::ChoiceRows, count, 4, false, 12, 10, Letters::None, true, 1, true});
        made.thinHeader = true;
        return made;
    };
    const auto oneBlock = [](int count) {
        return form({Kind::ChoiceColumns, count, 5, false, 16, 15, Letters::None, false, 1, true});
    };
    const auto fewRowsOverAnswerAreas = [](int count) {
        return answerAreasOnASecondPage({Kind::ChoiceRows, count, 4, false, 16, 5, Letters::Inside, true, 1.4, true},
                                        8);
    };
    // The other form's print run, and a later one of the model's own form.
    const sheets::Scanner usualOtherRun{.skew = 0.3, .printScale = {0.99, 1.01}};
    const sheets::Scanner usualOwnRun{.skew = -0.3, .printScale = {1.02, 0.99}};
    const struct {
        const char* what;
        sheets::Design own;
        sheets::Design other;
        sheets::Scanner otherRun;
        sheets::Scanner ownRun;
        std::vector<int> hidden = {};  // the own sheet's questions under white paper
        bool allRight = false;         // and the rest read right, none in doubt
        unsigned otherSeed = 5;
        unsigned ownSeed = 6;
    } cases[] = {
        // Its first ten questions lie where the model's do and its columns end where the model's end, so that only
        // beside the model's last column does it show print where the model has none; ten answers were lost.
        {"four columns of five where the model has two",
         form({Kind::ChoiceRows, 10, 4, false, 0, 5, Letters::None}),
         form({Kind::ChoiceRows, 20, 4, false, 0, 5, Letters::None}),
         {.skew = 0.3, .printScale = {0.99, 1.01}},
         {.skew = -0.4, .printScale = {1.02, 0.98}},
         {},
         true},
        // Its first column lies on the top of the model's first, the bottom of which shows no print as if it were
        // hidden, and its second on the top of the model's second. Beside the model's last column its third goes
        // on, where the hidden-looking rows say nothing of where the grid ends; an own sheet with the bottom of its
        // first column hidden reads.
        {"four columns of five where the model has two of ten",
         shortColumns(10),
         shortColumns(5),
         {.skew = -0.2, .printScale = {1.01, 0.99}},
         {.skew = 0.3, .printScale = {0.99, 1.02}},
         {5, 6, 7, 8, 9}},
        // The page was fitted to the header above the grid and to the areas under it, which lie a row lower, so
        // that the model's options lay on the sheet's second to fifth and each answer was read an option off. The
        // option more shows before the model's first.
        {"a fifth option over answer areas",
         overAnswerAreas(4),
         overAnswerAreas(5),
         {.skew = 0.2},
         {.skew = -0.3, .printScale = {0.98, 1.02}},
         {},
         false,
         7,
         4},
        // Letters printed inside the circles instead of before them, or the other way, bring a form's questions
        // closer together: each of the model's questions was located on the nearest of the sheet's, whose options
        // show the model's print around them; only the steps from one to the next tell the grids apart.
        {"letters moved into the circles",
         lettered(Letters::Before),
         lettered(Letters::Inside),
         {.skew = 0.4},
         {.skew = -0.3, .printScale = {1.02, 0.99}}},
        {"letters moved out of the circles",
         lettered(Letters::Inside),
         lettered(Letters::Before),
         {.skew = 0.4},
         {.skew = -0.3, .printScale = {1.02, 0.99}}},
        // The page was fitted to the header and to the areas under the grid, which lie an option higher: the model's
        // questions lay on the sheet's numbers and options, and each answer was read an option off. The model's first
        // ring is missing where the second shows.
        {"four options where the model has five, over answer areas", overAnswerAreas(5), overAnswerAreas(4),
         usualOtherRun, usualOwnRun},
        // The model's three rows lay on the sheet's last three, above which its grid goes on with a row shaded as the
        // model's second is: a column's only place beyond it.
        {"six shaded rows where the model has three", fewRowsOverAnswerAreas(3), fewRowsOverAnswerAreas(6),
         usualOtherRun, usualOwnRun},
        // Its first questions lie just where the model's do, and the rest where the model's page has nothing printed,
        // as far off as nothing on the model tells: in a column beside the model's only one, or in a block of their
        // own under the model's frame. Every question showed the model's print, and the rest's answers were lost.
        {"a column of ten beside the model's only one",
         oneColumn(10),
         oneColumn(20),
         usualOtherRun,
         usualOwnRun,
         {},
         true},
        {"a block under the model's only one", oneBlock(20), oneBlock(40), usualOtherRun, usualOwnRun, {}, true},
        // The other way about: half the model's questions, where the model's others lie on bare paper. It was read
        // with those in doubt, as if they were hidden under paper; a sheet of the model's own form with its first
        // rows so hidden reads.
        {"one column of ten where the model has two",
         oneColumn(20),
         oneColumn(10),
         usualOtherRun,
         usualOwnRun,
         {0, 1, 2, 3}},
        // Blocks of five shaded rows a row apart under columns of 25: the model's rows lay on the sheet's blocks and
        // the gaps between them, sixteen answers read from other questions.
        {"rows boxed by five under columns of 25", shadedOvals(24, 25, false), shadedOvals(24, 5, false), usualOtherRun,
         usualOwnRun},
        // The other way about: blocks of ten where the model's blocks of five leave a row's room between them. The
        // sheet's sixth rows lay in that room and its last four where the model's next block does, so that twelve of
        // the twenty answers were read from rows of other numbers without a doubt.
        {"rows boxed by ten over blocks of five", blocksOfLetteredOvals(5), blocksOfLetteredOvals(10), usualOtherRun,
         usualOwnRun},
        // Twice the model's first block, run on over the place of its block of right-or-wrong questions: each of
        // those lay on the sheet's rows of four options, and the forty answers after the model's were lost.
        {"twice the questions over a block of right or wrong",
         overRightOrWrong(40),
         overRightOrWrong(80),
         {.skew = -0.55, .printScale = {1.005, 0.989}},
         usualOwnRun,
         {},
         false,
         3395},
        // Letters moved out of the circles in the first block only, over a block of rows just where the model's lie:
        // those steps, all the model's own, kept the page's share of steps off under the bar, while its first row
        // had nine of its thirteen off, and three answers were read from other questions without a doubt.
        {"letters moved out of the circles above a block of the model's own", letteredOverRows(Letters::Inside),
         letteredOverRows(Letters::Before), usualOtherRun, usualOwnRun},
        // Half the model's first block, over a block of right or wrong of the model's own print just where the
        // model's lies, but counted on from ten instead of twenty: the model's last ten questions of the first block
        // lay on bare paper, as if hidden, and fifteen answers were read under numbers ten higher without a doubt.
        // Only the numbers beside them tell.
        {"a block of right or wrong counted on from half the questions", boxesOverRightOrWrong(20),
         boxesOverRightOrWrong(10), usualOtherRun, usualOwnRun},
        // The same with one question where the model has three, the numbers of the rows of right or wrong printed
        // before their letters, further from the options than two digits and a full stop would lie.
        {"a block of right or wrong counted on from one question where the model has three", rightOrWrongAfterAFew(3),
         rightOrWrongAfterAFew(1), usualOtherRun, usualOwnRun},
        // Twice the model's first block, whose last two columns stand in a frame of their own: the sheet's second
        // frame goes on beside them, where the model's is bare but for the frame's line along the columns' foot,
        // which had the model's page taken for printed there, and the twenty answers after the model's were lost.
        {"twice the questions beside the last columns of a frame", framedColumnsOverFive(20), framedColumnsOverFive(40),
         usualOtherRun, usualOwnRun},
        // Half of ten questions, over a block of five just where the model's lies: the sheet's numbers 6 to 10 stand
        // where the model prints 11 to 15, and were held only against the model's numbers of two digits, of which
        // the model's 10 looked most alike at each; five answers were read under numbers five higher.
        {"a block counted on from five where the model counts on from ten", columnsOverFive(10), columnsOverFive(5),
         usualOtherRun, usualOwnRun},
        {"a block counted on from five after rows where the model counts on from ten", rowsOverFive(10),
         rowsOverFive(5), usualOtherRun, usualOwnRun},
        // Three columns of an option fewer over a block and answer areas of the model's own print, which lie an
        // option higher: the fit put the page by that print, the model's three columns a ring above the sheet's,
        // and their answers were read an option off, the model's numbers above them on bare paper.
        {"three columns of four where the model has five, over a block of the model's own", fewColumnsOverTen(5),
         fewColumnsOverTen(4), usualOtherRun, usualOwnRun},
        // Boxes of five under boxes of ten: each box's second half lies a part of a row off the model's.
        {"rows boxed by five under boxes of ten", shadedOvals(16, 10, true), shadedOvals(16, 5, true), usualOtherRun,
         usualOwnRun},
    };
    for (const auto& [what, own, other, otherRun, ownRun, hidden, allRight, otherSeed, ownSeed] : cases) {
        SCOPED_TRACE(what);
        const QvPaperInfo model = matchingModelOf(own);
        EXPECT_EQ(read(pupilsSheet(other, otherSeed, otherRun).image, QvPaperInfo(model)).state,
                  QV_TASK_STATE_TOO_MANY_DOUBTS);

        sheets::Sheet sheet = pupilsSheet(own, ownSeed, ownRun);
        for (const int question : hidden)
            hideQuestion(sheet, question);
        const Reading reading = read(sheet.image, QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        if (allRight) {
            EXPECT_EQ(grades.right, static_cast<int>(sheet.truth.questions.size()));
        }
    }
}

// Twice the model's columns, in a second frame where the model's answer area lies, read through a pupil's sheet: each
// question's print shows there again, a row of columns on, but under another number, and that print, number and all,
// did not pass for the question's; its options' rings do. The twenty answers after the model's were lost.
TEST(PrintRuns, TwiceTheColumnsOverAnAnswerAreaAreAnotherForm) {
    const auto boxedColumnsOverAnAnswerArea = [](int count) {
        return form({Kind::ChoiceColumns, count, 4, false, 0, 15, sheets::Letters::None, false, 1, true},
                    {Kind::Written, 1}, true);
    };
    const sheets::Design own = boxedColumnsOverAnAnswerArea(20);
    const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(own), pupilsSheet(own, 1, {}));
    for (const unsigned seed : {3U, 4U, 5U}) {
        SCOPED_TRACE(seed);
        const sheets::Sheet other =
            pupilsSheet(boxedColumnsOverAnAnswerArea(40), seed, {.skew = 0.3, .printScale = {0.99, 1.01}});
        EXPECT_EQ(read(other.image, QvPaperInfo(model)).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
    }
    const sheets::Sheet sheet = pupilsSheet(own, 6, {.skew = -0.3, .printScale = {1.02, 0.99}});
    expectEveryAnswerRight(read(sheet.image, QvPaperInfo(model)), sheet.truth);
}

// Twice the model's rows on an A3 form, the other form's further rows where the model's answer areas lie, scanned in
// 1-bit at 100 dpi: the model's questions all read there, and its areas, only ever cut out where the model has them,
// were taken over the other print, the marks under them lost without a word. The ten rows of circles lie on a page
// that the fit settles, and the page is refused; the three ovals' page does not settle, as their areas' second page
// holds little print, and is read with every area in doubt.
TEST(PrintRuns, AnswerAreasOverAnotherFormsPrintAreInDoubt) {
    struct Case {
        const char* name;
        sheets::Section rows;
        int areas;
        bool thinHeader;
    };
    const Case cases[] = {
        {"ten rows of circles",
         {Kind::ChoiceRows, 10, 5, false, 20, 5, sheets::Letters::Before, true, 1, false},
         3,
         false},
        {"three rows of ovals",
         {Kind::ChoiceRows, 3, 4, false, 20, 5, sheets::Letters::None, false, 1.4, false},
         8,
         true},
    };
    const sheets::Scanner run{.skew = 0.7, .shift = {9, -7}, .printScale = {1.01, 0.99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rowsOverAnswerAreas = [&](int times) {
            sheets::Section rows = c.rows;
            rows.count *= times;
            sheets::Design design = form(rows, {Kind::Written, c.areas}, c.thinHeader);
            design.format = sheets::Format::A3;
            return design;
        };
        const sheets::Design own = rowsOverAnswerAreas(1);
        const QvPaperInfo model = matchingModelOf(own);
        const sheets::Sheet other = pupilsSheet(rowsOverAnswerAreas(2), 100, run);
        const Reading reading = read(oneBitAtHundredDpi(other.image, 160), QvPaperInfo(model));
        if (reading.state == QV_TASK_STATE_SUCCESS) {
            for (const QvQuestionInfo& question : reading.paper.questions)
                EXPECT_TRUE(question.type != QV_QUESTION_SUBJECTIVE || question.locationDoubt);
        }
        const sheets::Sheet sheet = pupilsSheet(own, 101, run);
        expectEveryAnswerRight(read(greyAtHundredDpi(sheet.image), QvPaperInfo(model)), sheet.truth);
        expectEveryAnswerRight(read(oneBitAtHundredDpi(sheet.image, 160), QvPaperInfo(model)), sheet.truth);
    }
}

// Five options under the model's four, in a block of three questions over ten of right or wrong, each question found
// on the sheet's last four: the place of an option more before the first lies where the foot of the model's number
// lies, too little print to compare, and answers were read an option off without a doubt. A ring there tells. Too
// few questions differ to call the page another form's; theirs are in doubt.
TEST(PrintRuns, AnOptionMoreWhereTheModelPrintsTheFootOfANumberIsTold) {
    const auto fewBoxedColumns = [](int options) {
        return form({Kind::ChoiceColumns, 3, options, false, 0, 5, sheets::Letters::Inside, true, 1, false},
                    {Kind::ChoiceRows, 10, 2, false, 0, 5, sheets::Letters::Inside, true, 1, false});
    };
    const QvPaperInfo model = matchingModelOf(fewBoxedColumns(4));
    for (const unsigned seed : {5U, 6U, 7U, 8U}) {
        SCOPED_TRACE(seed);
        const sheets::Sheet other = pupilsSheet(fewBoxedColumns(5), seed, {.skew = 0.3, .printScale = {0.99, 1.01}});
        EXPECT_EQ(grade(read(other.image, QvPaperInfo(model)), other.truth).wrong, 0);
    }
}

// A letter written beside each question's number makes some numbers look more like other questions' than like their
// own, each like another: none as far along from its own as the next one's is, which another form's block, counted on
// from another start, shows throughout. Written before the numbers of a second column of rows, just after the first
// column's last options, where the model leaves the paper blank, it looked like one option more, and sheets were
// refused as another form's. The sheet reads.
TEST(PrintRuns, LettersWrittenBesideTheNumbersLeaveASheetToRead) {
    constexpr int kOneBitInkBelow = 160;
    const struct {
        sheets::Section grid;
        unsigned seed;
        bool oneBit = false;  // at 100 dpi, where a letter touching the number is as dark as a mark
    } forms[] = {
        {{Kind::ChoiceColumns, 20, 4, false, 0, 25, sheets::Letters::Before, true, 1, false}, 229},
        {{Kind::ChoiceRows, 20, 5, false, 14, 10, sheets::Letters::None, false, 1, false}, 118},
        {{Kind::ChoiceColumns, 3, 4, false, 12, 10, sheets::Letters::Before, true, 1, true}, 114, true},
    };
    for (const auto& [grid, seed, oneBit] : forms) {
        SCOPED_TRACE(grid.count);
        const sheets::Design design = form(grid);
        const QvPaperInfo model = matchingModelOf(design);
        sheets::Sheet sheet = pupilsSheet(design, seed, {.skew = 0.4, .printScale = {1.01, 0.99}});
        writeBesideEachNumber(sheet, grid.kind);
        const Reading reading =
            read(oneBit ? oneBitAtHundredDpi(sheet.image, kOneBitInkBelow) : sheet.image, QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_EQ(grades.right, static_cast<int>(sheet.truth.questions.size()));
    }
}

// A form whose print fills the head of its page, its page number alone at the foot, in a later print run 2 % shorter:
// read alone through a pupil's sheet, the fit settled the print but left the page number out of every pair's reach,
// and every answer was in doubt; right after the sheet before, from where that one lay, every answer read.
TEST(PrintRuns, AFormPrintedAtTheHeadOfItsPageSettlesAloneAsAfterTheSheetBefore) {
    sheets::Design design = form({Kind::ChoiceColumns, 40, 4, false, 12, 5, sheets::Letters::Inside, true, 1, false});
    design.thinHeader = true;
    const QvPaperInfo pristine = firstPupilsSheetAsModel(design);
    const sheets::Sheet before =
        pupilsSheet(design, 103, {.skew = -0.28, .shift = {20, -24}, .printScale = {1.017, 1.004}});
    const sheets::Sheet sheet = pupilsSheet(design, 104,
                                            {.skew = -0.5496,
                                             .shift = {0.324, -3.019},
                                             .printScale = {0.99813, 0.97740},
                                             .printTilt = {0.00200, -0.00043}});
    const cv::Mat scan = greyAtHundredDpi(sheet.image);
    const Reading alone = read(scan, QvPaperInfo(pristine));
    expectEveryAnswerRight(alone, sheet.truth);
    const QvPaperInfo model = pristine;
    read(greyAtHundredDpi(before.image), model);
    EXPECT_EQ(read(scan, model).text(), alone.text());
}

// Ten questions at the head of the page, dotted at 100 dpi on tinted paper and read through a pupil's sheet, after
// four print runs as drawn at random: no fit finds the last page from where the model lies, and from where the sheet
// before lay only the stretch that reaches the page number settles it, which is no shortcut to a place that a sheet
// read alone does not reach.
TEST(PrintRuns, APageThatOnlyAStretchSettlesFromTheSheetBeforeReadsAsAlone) {
    sheets::Design design = form({Kind::ChoiceColumns, 10, 5, false, 14, 5, sheets::Letters::None, true, 1, false});
    design.thinHeader = true;
    const QvPaperInfo pristine = firstPupilsSheetAsModel(design);
    const sheets::Scanner runs[] = {
        {.skew = 1.1807369486890238, .shift = {-23.221866640091303, 7.4452400744804637}, .paperGray = 238},
        {.skew = 0.61512531782732083,
         .shift = {7.4231099510808143, 0.32233895448613437},
         .paperGray = 238,
         .printScale = {0.99376941115560469, 1.0049582574229459},
         .printTilt = {-0.00070629849389539643, 0.0012642261323379856}},
        {.skew = -1.3859073850243218,
         .shift = {-17.128357206497732, -7.7985539162332165},
         .printScale = {0.98613239783710316, 0.99936940526487206},
         .printTilt = {0.0013201911727191249, -0.0015650457257367918}},
        {.skew = 0.73451568858672045,
         .shift = {19.032584505521839, 8.2780251479292914},
         .printScale = {0.99593992938732157, 0.97054179919960837},
         .printTilt = {0.0024071532039737515, -0.00016602424802258421}},
        {.skew = -0.12908527561427324,
         .shift = {-4.3295528325552199, 4.9473216383631833},
         .paperGray = 238,
         .printScale = {0.9751085335050792, 0.98976102416859568},
         .printTilt = {0.001028108467025113, -0.002169337767294389}},
    };
    std::vector<cv::Mat> scans;
    for (unsigned i = 0; i < std::size(runs); ++i)
        scans.push_back(sheets::dithered(greyAtHundredDpi(pupilsSheet(design, 100 + i, runs[i]).image)));
    const Reading alone = read(scans.back(), QvPaperInfo(pristine));
    const QvPaperInfo model = pristine;
    for (std::size_t i = 0; i + 1 < scans.size(); ++i)
        read(scans[i], model);
    EXPECT_EQ(read(scans.back(), model).text(), alone.text());
}

// Printed at 91 %, the page is found by its features, but no resolution that the fit may view it at matches its
// print. Every question is found just where the page puts it, so no column of them lies a row off, and it reads.
TEST(PrintRuns, APageThatTheFitCannotSettleReadsWhereNoneOfItsQuestionsIsInDoubt) {
    const sheets::Design design = form({Kind::ChoiceRows, 20, 4});
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(design, 9, {.printScale = {0.91, 0.91}});
    const Reading reading = read(sheet.image, QvPaperInfo(model));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.right, static_cast<int>(sheet.truth.questions.size()));
}

// Columns of 50 rows of small circles on tinted paper, spread into dots by a 1-bit mode at 100 dpi and read through a
// pupil's sheet: no fit settles the page, and where the SURF matcher puts it, rows lie a whole row off down most of a
// column and half a row off here and there. Read as found, 74 and 123 of these answers were their neighbours', with
// 98 and 18 of the questions in doubt; every one of them waits for a teacher, or the sheet is refused.
TEST(PrintRuns, APageThatLiesARowOffHasEveryChoiceDoubted) {
    constexpr double kTintedPaper = 0.95;
    constexpr double kToHundredDpi = 0.5;
    const sheets::Design design = thinColumnsOf50();
    const QvPaperInfo model = firstPupilsSheetAsModel(design);
    const struct {
        sheets::Scanner run;
        int hidden;  // first rows under white paper
    } printings[] = {
        {{.printScale = {0.974, 1.02}, .printTilt = {-0.0023, 0.0004}}, 0},
        {{.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}}, 9},
    };
    for (const auto& [run, hidden] : printings) {
        SCOPED_TRACE(testing::Message() << hidden << " rows hidden");
        sheets::Sheet sheet = pupilsSheet(design, 5, run);
        hideFirstQuestions(sheet, hidden);
        cv::Mat scan;
        cv::cvtColor(sheet.image, scan, cv::COLOR_BGR2GRAY);
        scan.convertTo(scan, -1, kTintedPaper);
        cv::resize(scan, scan, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
        scan = sheets::dithered(scan);
        const Reading reading = read(scan, QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_EQ(grades.doubtful, static_cast<int>(sheet.truth.questions.size()));

        QvDiscernParams strict;
        strict.maxLocationDoubt = 5;
        EXPECT_EQ(read(scan, QvPaperInfo(model), strict).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
    }
}

// The SURF matcher stops at the first speed level that finds the page, and begins at the one that the scans before have
// moved the model to. A place that the fit cannot settle on, as on a later print run copied at 91 %, stayed where that
// level put it, so that such a sheet read otherwise after other sheets than alone.
TEST(PrintRuns, APageThatTheFitCannotSettleReadsAsAloneWhereverTheMatcherBegins) {
    constexpr double kCopied = 0.91;
    const cv::Point kOnTheGlass(40, 60);  // pixels of the scan
    const sheets::Design design = form({Kind::ChoiceRows, 20, 4});
    const QvPaperInfo pristine = matchingModelOf(design);
    for (const unsigned seed : {1, 5, 6}) {
        const cv::Mat sheet =
            pupilsSheet(design, seed, {.printScale = {0.973, 1.02}, .printTilt = {-0.0008, 0.0029}}).image;
        cv::Mat copied;
        cv::resize(sheet, copied, {}, kCopied, kCopied, cv::INTER_AREA);
        cv::Mat scan(sheet.size(), sheet.type(), cv::Scalar::all(UCHAR_MAX));
        copied.copyTo(scan(cv::Rect(kOnTheGlass, copied.size())));
        const Reading alone = read(scan, QvPaperInfo(pristine));
        ASSERT_EQ(alone.state, QV_TASK_STATE_SUCCESS);
        for (int level = 0; level <= kFastestLevel; ++level) {
            QvPaperInfo model = pristine;
            model.modelPages.history.with([&](QvMatchHistory& history) { history.speedLevel = level; });
            EXPECT_EQ(read(scan, model).text(), alone.text()) << "seed " << seed << ", level " << level;
        }
    }
}

// A later print run 2.4 % taller and in perspective, dotted at 100 dpi, which no fit from the model's place settles: a
// fast SURF level found it too far off for the fit to settle there either, and it was refused, where after a sheet
// before it the quick matcher found it where that sheet lay and it read right. A slower level finds it alone.
TEST(PrintRuns, ALaterPrintRunThatAFastLevelFindsRoughlyIsLookedForAtSlowerLevels) {
    constexpr double kToHundredDpi = 0.5;
    sheets::Design design = form({Kind::ChoiceRows, 10, 4, false, 12, 50, sheets::Letters::None, false, 1, true});
    design.thinHeader = true;
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(
        design, 4, {.skew = 1.5, .shift = {-22.9, 15.4}, .printScale = {0.979, 1.024}, .printTilt = {0.003, -0.0012}});
    cv::Mat scan;
    cv::cvtColor(sheet.image, scan, cv::COLOR_BGR2GRAY);
    cv::resize(scan, scan, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
    const Reading reading = read(sheets::dithered(scan), QvPaperInfo(model));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(reading, sheet.truth).right, static_cast<int>(sheet.truth.questions.size()));
}

// An A3 sheet of three questions whose second page holds answer areas alone, in 1-bit at 100 dpi: from where the model
// lies, the fit settled the first page and not the second, of few corners, and no other road found it, where after a
// sheet before it both pages settled from where that one lay. The second page is fitted again where the first's
// move puts it.
TEST(PrintRuns, APageThatDoesNotSettleIsFittedAgainWhereItsSheetsOtherPageMovedIt) {
    const sheets::Design design =
        answerAreasOnASecondPage({Kind::ChoiceRows, 3, 5, false, 14, 15, sheets::Letters::None, false, 1.4, true}, 8);
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(design, 17304,
                                            {.skew = 0.32984,
                                             .shift = {19.1606, 7.5365},
                                             .printScale = {0.99049, 1.013604},
                                             .printTilt = {5.1306e-05, 1.0833e-04}});
    const Reading reading = read(oneBitAtHundredDpi(sheet.image, 160), QvPaperInfo(model));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
}

// Where the darkest column of `gray` lies within `reach` of column `x` over `rows`, or the darkest row within `reach`
// of row `y` over `columns`: an answer area's frame line.
int darkestColumnNear(const cv::Mat& gray, int x, cv::Range rows, int reach) {
    int darkest = x;
    for (int c = x - reach; c <= x + reach; ++c) {
        if (cv::sum(gray(rows, cv::Range(c, c + 1)))[0] < cv::sum(gray(rows, cv::Range(darkest, darkest + 1)))[0])
            darkest = c;
    }
    return darkest;
}

int darkestRowNear(const cv::Mat& gray, int y, cv::Range columns, int reach) {
    return darkestColumnNear(gray.t(), y, columns, reach);
}

// An A3 sheet of a later print run, 2.6 % wider and 1.6 % shorter, whose second page holds one answer area: that page
// has 40 corners in all, and 38 of them agreed with its fit, which was refused as too few; carried where the first
// page's fit moved it, the area's far side lay 20 pixels off its frame. Fitted, the frame lies where the model's does.
TEST(PrintRuns, APageOfOneAnswerAreaIsFittedByTheFewCornersItHas) {
    const sheets::Design design =
        answerAreasOnASecondPage({Kind::ChoiceColumns, 40, 5, false, 20, 5, sheets::Letters::None, false, 1, false}, 3);
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(design, 103,
                                            {.skew = -0.81377,
                                             .shift = {-8.5313, 9.9841},
                                             .printScale = {1.0258, 0.98374},
                                             .printTilt = {8.7412e-04, -1.8452e-03}});
    cv::Mat grey;
    cv::cvtColor(sheet.image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat joined;
    QvPaperInfo paper;
    ASSERT_EQ(qvDiscernPaper(grey, joined, paper, {}, QV_MARKING_MODE_TRACELESS, &model, true), QV_TASK_STATE_SUCCESS);
    ASSERT_EQ(model.pagePos.size(), 2U);
    const QvQuestionInfo& area = model.questions.back();
    ASSERT_EQ(area.type, QV_QUESTION_SUBJECTIVE);
    const cv::Rect frame = area.pos.front();
    ASSERT_TRUE(model.pagePos[1].contains(frame.tl()));
    cv::Mat onModel(joined.size(), CV_8UC1, cv::Scalar(255));
    model.modelPages.pageGrayImgs[1].copyTo(onModel(model.pagePos[1]));
    cv::Mat onSheet = joined;
    if (joined.channels() == 3)
        cv::cvtColor(joined, onSheet, cv::COLOR_BGR2GRAY);
    constexpr int kReach = 25;  // pixels of the joined page
    constexpr int kOff = 2;
    const cv::Range rows(frame.y + 10, frame.br().y - 10);
    const cv::Range columns(frame.x + 10, frame.br().x - 10);
    for (const int x : {frame.x, frame.br().x - 1}) {
        EXPECT_NEAR(darkestColumnNear(onSheet, x, rows, kReach), darkestColumnNear(onModel, x, rows, kReach), kOff)
            << "side at " << x;
    }
    for (const int y : {frame.y, frame.br().y - 1}) {
        EXPECT_NEAR(darkestRowNear(onSheet, y, columns, kReach), darkestRowNear(onModel, y, columns, kReach), kOff)
            << "edge at " << y;
    }
}

// Forty questions down columns of small circles on shaded rows, in 1-bit at 100 dpi on tinted paper, turned a degree:
// the fit from where the model lies settled the page 42 pixels from there with 0.95 of the model's corners agreeing,
// further than a fit is taken from, and no other road found it, so that every answer was in doubt.
TEST(PrintRuns, APageThatNearlyEveryCornerAgreesWithIsTakenFartherFromWhereTheModelLies) {
    sheets::Design design = form({Kind::ChoiceColumns, 40, 5, false, 12, 5, sheets::Letters::None, true, 1, false});
    design.thinHeader = true;
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet =
        pupilsSheet(design, 100, {.skew = -1.10857, .shift = {13.7607, 19.5789}, .paperGray = 238});
    expectEveryAnswerRight(read(oneBitAtHundredDpi(sheet.image, 160), QvPaperInfo(model)), sheet.truth);
}

// A scanner's black-and-white mode at 100 dpi leaves steps for edges; the model was scanned in grey at 200.
TEST(PrintRuns, OneBitScansOfAHundredDpiAreSettledOnTheirModel) {
    constexpr int kInkBelow = 160;  // grey levels that the 1-bit mode makes black
    const sheets::Design design = form();
    const QvPaperInfo model = matchingModelOf(design);
    for (unsigned seed = 10; seed <= 11; ++seed) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed, {.printScale = {1.01, 0.99}});
        const cv::Mat scan = oneBitAtHundredDpi(sheet.image, kInkBelow);
        const Reading reading = read(scan, model);
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(reading.paper.scanKind, QvScanKind::Bilevel);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        // A faint mark may still be doubted; a page that is not settled has every answer doubted.
        EXPECT_LE(grades.doubtful, 2);

        // Loaded as colour, as the checking pass loads it, the same scan reads the same.
        cv::Mat inColour;
        cv::cvtColor(scan, inColour, cv::COLOR_GRAY2BGR);
        const Reading again = read(inColour, model);
        EXPECT_EQ(again.paper.scanKind, QvScanKind::Bilevel);
        for (std::size_t i = 0; i < reading.paper.questions.size(); ++i) {
            EXPECT_EQ(again.paper.questions[i].answer, reading.paper.questions[i].answer) << i;
            EXPECT_EQ(again.paper.questions[i].unsure, reading.paper.questions[i].unsure) << i;
        }
    }
}

// A 1-bit mode set light at 100 dpi keeps a thin line of this form's print whole or loses it whole, as it falls on the
// scanner's pixels, and so otherwise than on the model, which was scanned in grey. Held against the model's print as
// that mode would keep it, most questions show it; held against the grey, 33 of these 300 answers were doubted.
TEST(PrintRuns, OneBitScansSetLightShowTheModelsPrintAsTheyKeepIt) {
    constexpr int kInkBelow = 120;  // grey levels that the 1-bit mode makes black
    const sheets::Design design = form({Kind::ChoiceRows, 60, 4, false, 16, 5, sheets::Letters::Inside, true});
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Scanner runs[] = {
        {.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}},
        {.printScale = {0.973, 1.02}, .printTilt = {-0.0008, 0.0029}},
        {.printScale = {1.027, 0.983}, .printTilt = {-0.0026, -0.0008}},
        {.printScale = {0.984, 0.989}, .printTilt = {0.0029, -0.0003}},
        {.printScale = {0.971, 0.984}, .printTilt = {-0.0007, 0.0019}},
    };
    int doubtful = 0;
    for (unsigned seed = 30; const sheets::Scanner& run : runs) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, run);
        const cv::Mat scan = oneBitAtHundredDpi(sheet.image, kInkBelow);
        const Reading reading = read(scan, model);
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        doubtful += grades.doubtful;
    }
    EXPECT_LE(doubtful, 12);
}

// Columns of 50 rows of small circles, as thin as some schools print them: set light, a 1-bit mode keeps so few of the
// model's corners that the fit settled on none of these pages, though it found each where it lies, and every answer
// was doubted. Against the model's print as that mode keeps it, they settle, whatever was read before.
TEST(PrintRuns, OneBitScansSetLightAreSettledOnTheModelsPrintAsTheyKeepIt) {
    constexpr int kInkBelow = 120;
    const sheets::Design design = thinColumnsOf50();
    const QvPaperInfo pristine = matchingModelOf(design);
    const sheets::Scanner runs[] = {
        {},
        {.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}},
        {.printScale = {0.984, 0.989}, .printTilt = {0.0029, -0.0003}},
    };
    std::vector<cv::Mat> scans;
    std::vector<std::wstring> alone;
    for (unsigned seed = 40; const sheets::Scanner& run : runs) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, run);
        scans.push_back(oneBitAtHundredDpi(sheet.image, kInkBelow));
        const Reading reading = read(scans.back(), QvPaperInfo(pristine));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_LE(grades.doubtful, 10);
        alone.push_back(reading.text());
    }
    const QvPaperInfo model = pristine;
    for (const int sheet : {2, 0, 1})
        EXPECT_EQ(read(scans[sheet], model).text(), alone[sheet]) << "sheet " << sheet;
}

// The same, lying 40 pixels low: the fit as printed comes near its place but settles nothing, and the fit as the 1-bit
// mode keeps the print, begun where the sheet lay before either, came to rest a row short, settled nothing either,
// and the sheet was refused. Begun where the fit as printed ended, it settles the page.
TEST(PrintRuns, AOneBitSheetSetLightIsFittedAsItKeepsThePrintFromWhereItsPrintLeftTheFit) {
    constexpr int kInkBelow = 120;
    const sheets::Design design = thinColumnsOf50();
    const sheets::Sheet sheet = pupilsSheet(design, 4, {.shift = {0, 40}, .printScale = {1.015, 1.02}});
    const Reading reading = read(oneBitAtHundredDpi(sheet.image, kInkBelow), matchingModelOf(design));
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_LE(grades.doubtful, 10);
}

// Light 1-bit scans of another print run through a pupil's sheet, lying 20 or 30 pixels off: the fit from where the
// model lies settles each further from there than a fit is taken, so they are refused alone, and the fit from where an
// unshifted sheet lay settled them, so they were read after it. A fit from where the sheet before lay is taken only
// where the fit from the model's place could take it too, and each reads after that sheet as alone.
TEST(PrintRuns, AOneBitSheetSetLightAndLyingOffReadsAfterASheetBetweenAsAlone) {
    constexpr int kInkBelow = 120;
    const sheets::Design design = thinColumnsOf50();
    const QvPaperInfo pristine = firstPupilsSheetAsModel(design);
    const cv::Mat before = oneBitAtHundredDpi(pupilsSheet(design, 1, {}).image, kInkBelow);
    for (const auto& [shift, seed] : {std::pair{cv::Point2d(20, 0), 2U}, std::pair{cv::Point2d(0, 30), 4U}}) {
        SCOPED_TRACE(testing::Message() << "shift " << shift);
        const sheets::Sheet sheet = pupilsSheet(design, seed, {.shift = shift, .printScale = {0.985, 0.975}});
        const cv::Mat scan = oneBitAtHundredDpi(sheet.image, kInkBelow);
        const Reading alone = read(scan, QvPaperInfo(pristine));
        if (alone.state == QV_TASK_STATE_SUCCESS) {
            EXPECT_EQ(grade(alone, sheet.truth).wrong, 0);
        }
        const QvPaperInfo model = pristine;
        ASSERT_EQ(read(before, model).state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(read(scan, model).text(), alone.text());
    }
}

// A column of twenty large ovals in 1-bit at 100 dpi through a pupil's sheet, fed a centimetre low: the fit from where
// the model lies settled it 5 % short with 0.43 of its corners agreeing, both ends of the column a row off. Seven of
// its questions were found away from their places, and 4 of the others were read from the rows next to theirs
// without a doubt.
TEST(PrintRuns, APageFittedSqueezedWithQuestionsFoundAstrayHasEveryChoiceDoubted) {
    constexpr int kInkBelow = 160;
    sheets::Design design = form({Kind::ChoiceRows, 20, 4, false, 24, 50, sheets::Letters::None, false, 1.4, true});
    design.thinHeader = true;
    const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 1, {}));
    const sheets::Sheet sheet =
        pupilsSheet(design, 105002, {.skew = -0.4753, .shift = {0, 40}, .printScale = {0.9742, 1.0023}});
    const Reading reading = read(oneBitAtHundredDpi(sheet.image, kInkBelow), QvPaperInfo(model));
    EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
}

// Two pages side by side, scanned light in 1-bit at 100 dpi: the front keeps its header and enough of the model's
// corners for the fit to settle it, the back, thin circles alone, does not. The front's answers stand as read, and
// so do the back's, since every question on it is found where the page puts it.
TEST(PrintRuns, AnUnsettledPageLeavesTheOtherPagesAnswersRead) {
    constexpr int kInkBelow = 120;
    sheets::Design design = form({Kind::ChoiceRows, 200, 4, false, 16});
    design.format = sheets::Format::A3;
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(design, 40, {.printScale = {0.984, 0.989}, .printTilt = {0.0029, -0.0003}});
    const Reading reading = read(oneBitAtHundredDpi(sheet.image, kInkBelow), model);
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    ASSERT_EQ(reading.paper.pagePos.size(), 2U);
    std::array<Grades, 2> pages;
    for (std::size_t i = 0; i < reading.paper.questions.size(); ++i) {
        const QvQuestionInfo& question = reading.paper.questions[i];
        Grades& page = pages[reading.paper.pagePos[0].contains(question.pos.front().tl()) ? 0 : 1];
        if (question.locationDoubt || question.unsure)
            ++page.doubtful;
        else if (question.answer == sheet.truth.questions[i].answer)
            ++page.right;
        else
            ++page.wrong;
    }
    EXPECT_EQ(pages[0].wrong + pages[1].wrong, 0);
    EXPECT_GE(pages[0].right, 70);   // of 80
    EXPECT_GE(pages[1].right, 110);  // of 120
}

// The same two pages in later print runs, some 2.5 % wider and 2 % shorter: too unlike the model's size for the quick
// matcher, too little of their thin print left for any SURF level, and the back too few of the model's corners for
// the fit. The fit from where the model lies puts both pages on their print all the same. Refused as no page found,
// the sheets now read there: a page's answers where it settled or none of its questions is in doubt, none wrong.
TEST(PrintRuns, TwoPagesThatNoMatcherFindsReadWhereTheFitFromTheModelsPlaceEnds) {
    constexpr int kInkBelow = 120;
    sheets::Design design = form({Kind::ChoiceRows, 200, 4, false, 16});
    design.format = sheets::Format::A3;
    const QvPaperInfo model = matchingModelOf(design);
    const struct {
        unsigned seed;
        cv::Point2d printScale;
        cv::Point2d printTilt;
        int right;  // at least, of 200
    } runs[] = {{6, {1.027, 0.983}, {-0.0026, -0.0008}, 190}, {24, {1.024, 0.98}, {0.0021, 0.0007}, 110}};
    for (const auto& [seed, printScale, printTilt, right] : runs) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed, sheets::batchScanner(seed));
        const cv::Mat scan = oneBitAtHundredDpi(sheets::printedAgain(sheet.image, printScale, printTilt), kInkBelow);
        const Reading reading = read(scan, QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_GE(grades.right, right);
    }
}

// A dotted A3 sheet at 100 dpi through a pupil's sheet: its back, answer areas alone with another pupil's writing in
// the model's, keeps too little print for SURF or the fit, while its front settles from where the model lies. It was
// refused as no page found; the back lies where the front's fit carries it, and the sheet reads.
TEST(PrintRuns, ABackThatNoFitFindsLiesWhereItsSettledFrontCarriesIt) {
    const sheets::Design design =
        answerAreasOnASecondPage({Kind::ChoiceRows, 3, 5, false, 14, 15, sheets::Letters::Before, true, 1.4, true}, 8);
    const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 1, {}));
    const sheets::Scanner runs[] = {
        {.skew = 1.466,
         .shift = {-8.24, 15.43},
         .paperGray = 238,
         .printScale = {1.0103, 1.0023},
         .printTilt = {-0.00258, -0.00246}},
        {.skew = -1.102, .shift = {11.04, -15.43}, .printScale = {0.9709, 0.9792}, .printTilt = {0.00241, 0.00069}},
    };
    for (unsigned seed = 8203; const sheets::Scanner& run : runs) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed, run);
        const Reading reading = read(sheets::dithered(greyAtHundredDpi(sheet.image)), QvPaperInfo(model));
        expectEveryAnswerRight(reading, sheet.truth);
        EXPECT_EQ(reading.paper.pagePos.size(), 2U);
        seed += 4;
    }
}

// The back of an A3 form whose answer areas all fit on its front holds only its page number, which no level of SURF
// finds, while a later print run 2.5 % taller and turned 1.4 degrees lies beyond the reach of the fit from where a
// model of pages placed as in its joined image lies: every level found the front and none the back, and the sheet was
// refused as no page found. Through such a model of no known resolution, every sheet at 200 dpi was, since that fit
// starts at half the scale there. The back lies where it moves along with the front as SURF found it, and the sheet
// reads.
TEST(PrintRuns, ABackThatNoMatcherFindsLiesWhereTheFrontThatSurfFoundCarriesIt) {
    sheets::Design design =
        form({Kind::ChoiceRows, 3, 5, false, 20, 5, sheets::Letters::None, true, 1, false}, {Kind::Written, 3});
    design.format = sheets::Format::A3;
    const QvPaperInfo unknownResolution = matchingModelOf(design);
    QvPaperInfo atHundredDpi = unknownResolution;
    atHundredDpi.dpi = kPageDpi;
    const sheets::Scanner taller{.skew = -1.357,
                                 .shift = {23.84, 7.38},
                                 .paperGray = 238,
                                 .printScale = {0.9781, 1.0255},
                                 .printTilt = {-0.00195, 0.00018}};
    const struct {
        const char* name;
        const QvPaperInfo& model;
        sheets::Scanner run;
    } cases[] = {{"a later print run", atHundredDpi, taller},
                 {"no known resolution", unknownResolution, {.skew = 0.131, .shift = {12.05, 7.43}}}};
    for (const auto& [name, model, run] : cases) {
        SCOPED_TRACE(name);
        const sheets::Sheet sheet = pupilsSheet(design, 104, run);
        const Reading reading = read(sheet.image, QvPaperInfo(model));
        expectEveryAnswerRight(reading, sheet.truth);
        EXPECT_EQ(reading.paper.pagePos.size(), 2U);
        // The front is the one that the clearest level found, at whichever level the search began.
        for (int level = 0; level <= kFastestLevel; ++level) {
            QvPaperInfo startedElsewhere = model;
            startedElsewhere.modelPages.history.with([&](QvMatchHistory& history) { history.speedLevel = level; });
            EXPECT_EQ(read(sheet.image, startedElsewhere).text(), reading.text()) << "level " << level;
        }
    }
}

// A print run 3 % narrower and 2.5 % taller than the model's, of columns under a thin header and little else but the
// page number at the foot, through a pupil's sheet: the coarse fit from where SURF found the page took the columns'
// rows a little squeezed, where a few more of the model's distinct corners happened to agree than at the true
// stretch, which drew 0.93 of their support and less, and only fits at 0.95 of it went on to be fitted finely; there
// the squeezed fit put the page number some 80 pixels short of its print, did not span the page and settled nothing,
// and the sheet was refused with every answer in doubt. Where no such fit spans the page, the runners-up are fitted.
TEST(PrintRuns, APrintRunStretchedTheOtherWayAcrossAndDownIsFittedAtItsOwnStretch) {
    const struct {
        const char* name;
        sheets::Section columns;
        unsigned seed;
        sheets::Scanner run;
    } cases[] = {
        {"twenty columns of ovals",
         {Kind::ChoiceColumns, 20, 5, false, 20, 5, sheets::Letters::Before, false, 1.4, false},
         102,
         {.skew = 1.387,
          .shift = {-14.93, 10.74},
          .paperGray = 238,
          .printScale = {0.9702, 1.0258},
          .printTilt = {-0.00265, -0.00165}}},
        {"thirty columns of circles",
         {Kind::ChoiceColumns, 30, 5, false, 16, 5, sheets::Letters::Before, false, 1, false},
         104,
         {.skew = 0.998, .shift = {-22.17, -2.34}, .printScale = {0.9702, 1.0248}, .printTilt = {-0.00125, -0.00277}}},
    };
    for (const auto& [name, columns, seed, run] : cases) {
        SCOPED_TRACE(name);
        sheets::Design design = form(columns);
        design.thinHeader = true;
        const QvPaperInfo model = framedOn(firstPupilsSheetAsModel(design), pupilsSheet(design, 1, {}));
        const sheets::Sheet sheet = pupilsSheet(design, seed, run);
        expectEveryAnswerRight(read(sheet.image, QvPaperInfo(model)), sheet.truth);
    }
}

// Three columns of five options where the model has four, over a block of rows of the model's own, in 1-bit at 100
// dpi through a pupil's sheet: two of the three showed the option more, and the first, whose ring before its first
// option looked unlike its own at that resolution, was read B for C without a doubt, once the page's fit settled
// where it had not before. Most of a block showing an option more is another form's block.
TEST(PrintRuns, AnOptionMoreBesideMostOfABlocksQuestionsIsAnotherForm) {
    constexpr int kInkBelow = 160;
    const auto form = [](int options) {
        sheets::Design made = ::form({Kind::ChoiceColumns, 3, options, false, 16, 5, sheets::Letters::Inside, true},
                                     {Kind::ChoiceRows, 10, 4, false, 16, 5, sheets::Letters::Inside, true}, true);
        made.sections.push_back({Kind::Written, 1});
        return made;
    };
    const QvPaperInfo model = firstPupilsSheetAsModel(form(4));
    const sheets::Scanner run{.skew = 0.7, .shift = {9, -7}, .printScale = {1.01, 0.99}};
    const sheets::Sheet other = pupilsSheet(form(5), 100, run);
    EXPECT_EQ(read(oneBitAtHundredDpi(other.image, kInkBelow), QvPaperInfo(model)).state,
              QV_TASK_STATE_TOO_MANY_DOUBTS);
    const sheets::Sheet own = pupilsSheet(form(4), 100, run);
    expectEveryAnswerRight(read(oneBitAtHundredDpi(own.image, kInkBelow), QvPaperInfo(model)), own.truth);
}

// A 1-bit mode that spreads grey into dots covers tinted paper with them; read as steps, they pass for corners that
// no fit settles on, and every answer was doubted.
TEST(PrintRuns, OneBitScansOfGreySpreadIntoDotsAreReadAsTheirGrey) {
    constexpr double kToHundredDpi = 0.5;
    const sheets::Design design = form();
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet = pupilsSheet(design, 12, {.paperGray = 235, .printScale = {0.99, 1.01}});
    cv::Mat scan;
    cv::cvtColor(sheet.image, scan, cv::COLOR_BGR2GRAY);
    cv::resize(scan, scan, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
    const Reading reading = read(sheets::dithered(scan), model);
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(reading.paper.scanKind, QvScanKind::Grey);
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_LE(grades.doubtful, 2);
}

// An area drawn a little wider than the printing takes in the question's number, which must not pass for the first
// option: the last digit of a three-digit number beside circles of 12 pixels, and the number above or beside circles
// of 24, which takes more room than a grid is otherwise let begin into its area. Down a column of circles of 20
// pixels, the number and the rings' edges make as strong a profile as the rings themselves.
TEST(PrintRuns, CirclesAreFoundWhereTheyArePrintedBesideTheirNumber) {
    const struct {
        sheets::Section section;
        QV_BLOCK_ORDER order;
        std::vector<int> numbers;
    } forms[] = {
        {{Kind::ChoiceRows, 120, 4, false, 12}, QV_BLOCK_ORDER_ROWS, {9, 98, 100, 101, 120}},
        {{Kind::ChoiceRows, 30, 5, false, 24}, QV_BLOCK_ORDER_ROWS, {1, 9, 10, 30}},
        {{Kind::ChoiceColumns, 20, 4, false, 24}, QV_BLOCK_ORDER_COLUMNS, {1, 10, 20}},
        {{Kind::ChoiceColumns, 40, 4, false, 20}, QV_BLOCK_ORDER_COLUMNS, {1, 2, 19, 20, 40}},
    };
    for (const auto& [section, order, numbers] : forms) {
        const sheets::Sheet blank = sheets::makeJoined(form(section));
        cv::Mat gray;
        cv::cvtColor(blank.image, gray, cv::COLOR_BGR2GRAY);
        for (const int number : numbers) {
            SCOPED_TRACE(testing::Message() << section.circle << " pixels, question " << number);
            const QvQuestionInfo& printed = blank.truth.questions[number - 1];
            std::vector<QvQuestionInfo> found;
            ASSERT_TRUE(qvAddChoiceQuestions(found, gray, qvGrowRect(printed.pos.front(), 3), order, 1,
                                             printed.itemText, QV_QUESTION_SINGLE_CHOICE));
            ASSERT_EQ(found.front().itemPos.size(), printed.itemPos.size());
            for (std::size_t i = 0; i < printed.itemPos.size(); ++i) {
                const cv::Point off = (found.front().itemPos[i].tl() + found.front().itemPos[i].br()) -
                                      (printed.itemPos[i].tl() + printed.itemPos[i].br());
                EXPECT_LE(std::max(std::abs(off.x), std::abs(off.y)), 2 * 2) << "option " << i;
            }
        }
    }
}

// Areas drawn further out than a search lets a grid begin or end: past the question's number beside small circles,
// or past the last of five ovals while cutting into their tops. The search had no room for the options' grid there,
// and stretched one over the number and the gaps between the options, each block on some print, from which every
// sheet was read one option along: 95 of the 120 questions, and 48 of the 60. Drawn one after another, as an operator
// draws them, the questions drawn before show the shape of the form's options.
TEST(PrintRuns, AreasDrawnWideOfTheirOptionsFindThemAndNotTheGapsBetween) {
    const struct {
        sheets::Section section;
        cv::Vec4i out;  // pixels past the left, top, right and bottom of the printed question, outwards
    } forms[] = {
        {{Kind::ChoiceRows, 120, 4, false, 12}, {8, 0, 0, 0}},
        {{Kind::ChoiceRows, 60, 5, false, 12, 5, sheets::Letters::Inside, false, 1.5}, {0, -6, 12, 0}},
    };
    for (const auto& [section, out] : forms) {
        SCOPED_TRACE(testing::Message() << section.circle << " pixels, drawn out by " << out);
        const sheets::Sheet blank = sheets::makeJoined(form(section));
        cv::Mat gray;
        cv::cvtColor(blank.image, gray, cv::COLOR_BGR2GRAY);
        std::vector<QvQuestionInfo> found;
        int misplaced = 0;
        for (const QvQuestionInfo& printed : blank.truth.questions) {
            const cv::Rect area = qvGrowRect(printed.pos.front(), 3);
            const cv::Rect drawn(area.tl() - cv::Point(out[0], out[1]), area.br() + cv::Point(out[2], out[3]));
            ASSERT_TRUE(qvAddChoiceQuestions(found, gray, drawn, QV_BLOCK_ORDER_ROWS, 1, printed.itemText,
                                             QV_QUESTION_SINGLE_CHOICE));
            for (std::size_t i = 0; i < printed.itemPos.size(); ++i) {
                const cv::Point off = (found.back().itemPos[i].tl() + found.back().itemPos[i].br()) -
                                      (printed.itemPos[i].tl() + printed.itemPos[i].br());
                if (std::max(std::abs(off.x), std::abs(off.y)) > 2 * 2) {
                    ++misplaced;
                    break;
                }
            }
        }
        EXPECT_EQ(misplaced, 0);
    }
}

// The model paper that an operator makes of a scanned sheet, drawing each question alone, a little wider than its print
// and further by `out` pixels on the left, top, right and bottom.
QvPaperInfo drawnOn(const sheets::Sheet& scanned, const cv::Vec4i& out) {
    std::vector<DrawnObject> areas;
    for (const QvQuestionInfo& printed : scanned.truth.questions) {
        const cv::Rect close = qvGrowRect(printed.pos.front(), 3);
        DrawnObject& area = areas.emplace_back();
        area.rect = cv::Rect(close.tl() - cv::Point(out[0], out[1]), close.br() + cv::Point(out[2], out[3]));
        area.info.horizontal = true;
        area.info.number = 1;
        area.info.itemTexts = printed.itemText;
        area.info.itemNumber = static_cast<int>(printed.itemText.size());
    }
    std::vector<cv::RotatedRect> frames;
    for (const QvPageLocation& page : scanned.truth.pages)
        frames.push_back(page.position);
    return makeModelPaper(scanned.image, frames, areas, QV_MARKING_MODE_TRACELESS);
}

// A grid of an option more under the header of a dense form, scanned light in 1-bit at 100 dpi, through the model
// drawn on the blank form: the quick matcher finds the page by its header where the model lies, the fit settles it
// nowhere, and none of its questions there shows the model's print. Every other road found it there again, SURF's
// levels too, at six to eight times a sheet's time, before it was refused. It is refused as another form where the
// quick matcher found it, alone and after a sheet of the model's own form alike.
TEST(PrintRuns, AnotherGridThatTheFitCannotSettleIsRefusedWhereTheQuickMatcherFindsIt) {
    constexpr int kInkBelow = 120;
    const sheets::Design design = form({Kind::ChoiceRows, 120, 4, false, 12});
    sheets::Design anOptionMore = design;
    anOptionMore.sections[0].options = 5;
    const QvPaperInfo pristine = drawnOn(sheets::make(design, {}, {.dpi = 200}), {});
    constexpr unsigned kSeed = 8;
    const cv::Mat other = oneBitAtHundredDpi(
        sheets::make(anOptionMore, sheets::randomAnswers(anOptionMore, kSeed), sheets::batchScanner(kSeed)).image,
        kInkBelow);
    const cv::Mat own = oneBitAtHundredDpi(pupilsSheet(design, 1, {}).image, kInkBelow);
    const QvPaperInfo running = pristine;
    for (const bool afterOwn : {false, true}) {
        SCOPED_TRACE(afterOwn ? "after an own sheet" : "alone");
        if (afterOwn) {
            ASSERT_EQ(read(own, running).state, QV_TASK_STATE_SUCCESS);
        }
        const CapturedLog log;
        EXPECT_EQ(read(other, afterOwn ? running : QvPaperInfo(pristine)).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
        EXPECT_TRUE(log.contains(L"是另一种试卷"));
        EXPECT_FALSE(log.contains(L"特征点匹配"));
    }
}

// The model of `design` with its page's print turned by `degrees` about the middle of its questions, as a model scanned
// a little turned and framed upright holds it, and its questions where the form places them, on a straight lattice.
QvPaperInfo withItsPrintTurned(const sheets::Design& design, double degrees) {
    QvPaperInfo model = matchingModelOf(design);
    cv::Rect questions;
    for (const QvQuestionInfo& question : model.questions)
        questions |= question.pos.front();
    const cv::Point2f middle = (cv::Point2f(questions.tl()) + cv::Point2f(questions.br())) / 2;
    std::vector<cv::Mat> pages;
    for (const cv::Mat& page : model.modelPages.pageGrayImgs)
        pages.push_back(turnedAbout(page, middle, degrees));
    EXPECT_TRUE(qvPageMatcherMakeModelPages(model.modelPages, pages));
    return framedOn(model, pupilsSheet(design, 0, {}));
}

// A model scanned a degree turned and framed upright has its print turned in its page, and the rows at either end of
// an area lie a pixel or two off the straight lattice that its questions were placed on, where each sheet's are found
// on their own print. Held against the model's print at the lattice, those of straight sheets were in doubt.
TEST(PrintRuns, AModelsPrintTurnedInItsFrameIsHeldAgainstSheetsWhereItLies) {
    const sheets::Design design = form({Kind::ChoiceRows, 15, 5, false, 0, 15});
    for (const double degrees : {1.0, -1.0}) {
        SCOPED_TRACE(testing::Message() << "turned " << degrees);
        const QvPaperInfo model = withItsPrintTurned(design, degrees);
        for (const unsigned pupil : {2U, 3U}) {
            const sheets::Sheet sheet = pupilsSheet(design, pupil, {});
            const Reading reading = read(sheet.image, model);
            ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS) << "pupil " << pupil;
            const Grades grades = grade(reading, sheet.truth);
            EXPECT_EQ(grades.wrong, 0) << "pupil " << pupil;
            EXPECT_EQ(grades.doubtful, 0) << "pupil " << pupil;
        }
    }
}

// Three other pupils' sheets read through the model: each read, none wrong, at least `leastRight` right.
void expectOtherPupilsRead(const sheets::Design& design, const QvPaperInfo& model, int leastRight) {
    for (const unsigned pupil : {2U, 3U, 4U}) {
        const sheets::Sheet sheet = pupilsSheet(design, pupil, {});
        const Reading reading = read(sheet.image, model);
        EXPECT_EQ(reading.state, QV_TASK_STATE_SUCCESS) << "pupil " << pupil;
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0) << "pupil " << pupil;
        EXPECT_GE(grades.right, leastRight) << "pupil " << pupil;
    }
}

// The model that an operator makes of the first pupil's sheet of `design`, drawing each question alone.
QvPaperInfo drawnOnAPupilsSheet(const sheets::Design& design) {
    sheets::Answers modelsPupil = sheets::randomAnswers(design, 1);
    modelsPupil.sloppy = false;
    return drawnOn(sheets::make(design, modelsPupil, {.dpi = 200}), {0, 0, 0, 0});
}

// Other pupils' sheets of the print runs `runs`, scanned light in 1-bit at 100 dpi and read through the model: each
// read, none wrong, at least `leastRight` right.
void expectLightScansRead(const sheets::Design& design, const QvPaperInfo& model,
                          std::initializer_list<sheets::Scanner> runs, int leastRight) {
    constexpr int kInkBelow = 120;  // grey levels that the 1-bit mode makes black
    for (unsigned seed = 40; const sheets::Scanner& run : runs) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, run);
        const Reading reading = read(oneBitAtHundredDpi(sheet.image, kInkBelow), model);
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_GE(grades.right, leastRight);
    }
}

// An operator with no blank form left draws the areas on a pupil's scanned sheet, here each 16 pixels wide of its
// options on the right. Half of a circle beside a filled one may then read clearer than the whole, and the first
// question's options were found so; taken as the form's shape of options, that half was sought and found in every
// question after it, and the pupils' sheets were refused as another form. The first question of its kind has no
// other to be held against, and stays as it is found.
TEST(PrintRuns, AQuestionFoundAstrayOnAPupilsSheetIsNotTheShapeOfTheOthers) {
    const sheets::Design design = form({Kind::ChoiceRows, 40, 4, false, 16});
    sheets::Answers answers = sheets::randomAnswers(design, 1);
    answers.sloppy = false;
    const sheets::Sheet pupils = sheets::make(design, answers, {.dpi = 200});
    const QvPaperInfo model = drawnOn(pupils, {0, 0, 16, 0});
    ASSERT_EQ(model.questions.size(), pupils.truth.questions.size());
    expectOtherPupilsRead(design, model, 36);
}

// Drawn 20 pixels past the last of its circles of 24, with their letters inside, an area is drawn again shorter
// until the grid stands on print: cut off at the middle of the last circle, the left halves of the circles fill the
// area as snugly as the whole circles fill the one that keeps the number, and the grid nearer its area's ends won; on a
// pupil's sheet the whole circles' area was not even tried. Every question stood on half circles, and every sheet was
// refused as another form. The model is drawn on the blank form and on a pupil's sheet, 20 and 28 pixels past.
TEST(PrintRuns, AnAreaDrawnFarPastItsLastOptionFindsWholeCircles) {
    const sheets::Design design = form({Kind::ChoiceRows, 3, 4, false, 24});
    sheets::Answers filledIn = sheets::randomAnswers(design, 1);
    filledIn.sloppy = false;
    for (const sheets::Answers& answers : {sheets::Answers{}, filledIn}) {
        const sheets::Sheet drawnOver = sheets::make(design, answers, {.dpi = 200});
        for (const int past : {20, 28}) {
            SCOPED_TRACE(testing::Message() << (answers.questions.empty() ? "on the blank form" : "on a pupil's sheet")
                                            << ", " << past << " pixels past");
            const QvPaperInfo model = drawnOn(drawnOver, {0, 0, past, 0});
            ASSERT_EQ(model.questions.size(), drawnOver.truth.questions.size());
            for (std::size_t i = 0; i < model.questions.size(); ++i) {
                const cv::Rect& found = model.questions[i].itemPos.front();
                const cv::Rect& printed = drawnOver.truth.questions[i].itemPos.front();
                EXPECT_NEAR(found.x + found.width / 2, printed.x + printed.width / 2, 2) << "question " << i + 1;
                EXPECT_NEAR(found.width, printed.width, 3) << "question " << i + 1;
            }
            expectOtherPupilsRead(design, model, 2);
        }
    }
}

// A pupil's sheet taken for the model has its marks where the form has print, and they spill over their options'
// rings. Against them a sheet scanned light in 1-bit, whose print has broken up, showed the model's print around too
// few questions, and was refused as another form. The model's marks are no print, and a foreign grid under the same
// header is still told by the print around its options.
TEST(PrintRuns, APupilsMarksOnTheModelAreNotItsPrint) {
    const sheets::Design design = form({Kind::ChoiceRows, 60, 4, false, 16, 5, sheets::Letters::Before});
    const QvPaperInfo model = drawnOnAPupilsSheet(design);
    expectLightScansRead(design, model,
                         {{.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}},
                          {.printScale = {0.973, 1.02}, .printTilt = {-0.0008, 0.0029}},
                          {.printScale = {1.027, 0.983}, .printTilt = {-0.0026, -0.0008}}},
                         45);
    constexpr int kInkBelow = 120;  // grey levels that the 1-bit mode makes black
    const sheets::Design otherPitch = form({Kind::ChoiceRows, 75, 4, false, 13, 5, sheets::Letters::Before});
    for (const bool light : {false, true}) {
        const cv::Mat scan = pupilsSheet(otherPitch, 9, {}).image;
        const QV_TASK_STATE state = read(light ? oneBitAtHundredDpi(scan, kInkBelow) : scan, model).state;
        EXPECT_TRUE(state == QV_TASK_STATE_TOO_MANY_DOUBTS || state == QV_TASK_STATE_PAGE_NOT_FOUND)
            << (light ? "light" : "grey") << ": " << state;
    }
}

// A pupil's sheet taken for the model has corners on the options filled in, which on another pupil's sheet lie
// elsewhere. Having no twin nearby, the marks counted among the corners that tell a fit locked a row off from one that
// is not, and on sheets of two pages scanned at 150 dpi the fit of the page with more marks fell short of them: left
// unsettled, its questions were all in doubt. The marks are no corners of the form's print.
TEST(PrintRuns, APupilsMarksOnTheModelAreNoCornersOfItsPages) {
    constexpr int kInkBelow = 160;  // grey levels that the 1-bit mode makes black
    sheets::Design design = form({Kind::ChoiceRows, 200, 4, false, 16});
    design.format = sheets::Format::A3;
    const QvPaperInfo model = drawnOnAPupilsSheet(design);
    for (const unsigned seed : {10U, 11U, 12U}) {
        SCOPED_TRACE(seed);
        sheets::Scanner run = sheets::batchScanner(seed);
        run.printScale = {0.988, 1};
        run.printTilt = {-0.0003, 0.002};
        const sheets::Sheet sheet = pupilsSheet(design, seed, run, 150);
        const Reading reading = read(sheet.image, model);
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_EQ(grades.right, 200);
    }
    // Without the marks, the header's corners agree on a grid of another pitch under it, and the fit of its second
    // page stretched itself over that grid: such a page is still refused as another form, not for its shape.
    sheets::Design otherPitch = form({Kind::ChoiceRows, 200, 5, false, 16});
    otherPitch.format = sheets::Format::A3;
    for (const auto& [seed, oneBit] : {std::pair{1U, true}, std::pair{10U, false}}) {
        cv::Mat scan;
        cv::cvtColor(
            sheets::make(otherPitch, sheets::randomAnswers(otherPitch, seed), sheets::batchScanner(seed)).image, scan,
            cv::COLOR_BGR2GRAY);
        if (oneBit)
            cv::threshold(scan, scan, kInkBelow, UCHAR_MAX, cv::THRESH_BINARY);
        const QV_TASK_STATE state = read(scan, QvPaperInfo(model)).state;
        EXPECT_TRUE(state == QV_TASK_STATE_TOO_MANY_DOUBTS || state == QV_TASK_STATE_PAGE_NOT_FOUND)
            << "seed " << seed << ": " << state;
    }
}

// Columns of 50 rows of small circles scanned light in 1-bit, through a pupil's sheet: the model's 200 marks have their
// corners among those that a page's fit is held to, and on another pupil's sheet they lie elsewhere, so that the share
// of the corners agreeing fell short of a settled page on pages that the fit had found where they lie, and every
// answer was doubted. How well a page agrees is told by the form's print alone.
TEST(PrintRuns, ThePrintAloneTellsHowWellAPageAgreesThroughAPupilsSheet) {
    const sheets::Design design = thinColumnsOf50();
    expectLightScansRead(design, drawnOnAPupilsSheet(design),
                         {{.printScale = {1, 1.015}, .printTilt = {0.002, 0.0015}},
                          {.printScale = {0.984, 0.989}, .printTilt = {0.0029, -0.0003}}},
                         190);
}

// The same scanned lighter still, so that the model's thin print breaks up and the marks of the model's pupil stay
// whole. Without a twin nearby, they pulled the fit as hard as the print's own corners, towards other pupils' marks,
// and the page settled two rows short at the foot of its columns: 73 answers were read from the rows above them
// without a doubt. Held against the print alone, the page settles where it lies.
TEST(PrintRuns, APupilsMarksOnTheModelPullNoFit) {
    constexpr int kInkBelow = 100;  // grey levels that the 1-bit mode makes black
    const sheets::Design design = thinColumnsOf50();
    const QvPaperInfo model = firstPupilsSheetAsModel(design);
    const sheets::Sheet sheet = pupilsSheet(design, 4, {.printScale = {0.971, 0.984}, .printTilt = {-0.0007, 0.0019}});
    const Reading reading = read(oneBitAtHundredDpi(sheet.image, kInkBelow), model);
    ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
    const Grades grades = grade(reading, sheet.truth);
    EXPECT_EQ(grades.wrong, 0);
    EXPECT_GE(grades.right, 170);
}

// Dust on a scanner's glass draws a line down every sheet that it feeds: through the same option of every question
// of a column, or just after their last options, where another form would have an option more; a worn sensor draws a
// grey one. Neither is the form's print nor a pupil's mark, so the sheet reads as it does without, skewed or straight,
// and a foreign grid with the streaks is still refused.
TEST(PrintRuns, AStreakThatTheScannerDrewDownTheSheetIsNeitherPrintNorMark) {
    const sheets::Design design = form({Kind::ChoiceRows, 60, 4, false, 16});
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet straight = pupilsSheet(design, 0, {});
    const cv::Point offset = straight.truth.pages[0].position.boundingRect().tl();
    // Down the scan of 200 dpi, two pixels wide, where it crosses the first question of each column of the grid
    // straight: through its second option, and through the place of one more.
    std::vector<int> columns;
    for (std::size_t i = 0; i < straight.truth.questions.size(); ++i) {
        const std::vector<cv::Rect>& options = straight.truth.questions[i].itemPos;
        if (i > 0 && straight.truth.questions[i - 1].itemPos.front().x == options.front().x)
            continue;
        const cv::Rect oneMore = options.back() + (options.back().tl() - options[options.size() - 2].tl());
        for (const cv::Rect& place : {options[1], oneMore})
            columns.push_back(offset.x + (place.x + place.width / 2) * 2);
    }
    ASSERT_GE(columns.size(), 4U);
    const auto streaked = [&](const cv::Mat& scan, double darkness) {
        cv::Mat lined = scan.clone();
        for (const int x : columns) {
            cv::Mat column = lined.colRange(x, x + 2);
            column.convertTo(column, -1, darkness);
        }
        return lined;
    };
    const struct {
        const char* name;
        sheets::Scanner scanner;
        double darkness;
    } cases[] = {
        {"black, straight", {}, 0.1},
        {"black, skewed", {.skew = 1, .printScale = {1.01, 0.99}}, 0.1},
        {"grey, skewed the other way", {.skew = -0.7}, 0.75},
    };
    for (unsigned seed = 1; const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, c.scanner);
        const Reading reading = read(streaked(sheet.image, c.darkness), QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(reading.text(), read(sheet.image, QvPaperInfo(model)).text());
        EXPECT_EQ(grade(reading, sheet.truth).right, static_cast<int>(sheet.truth.questions.size()));
    }
    const cv::Mat foreign = pupilsSheet(form({Kind::ChoiceRows, 60, 5, false, 16}), 9, {}).image;
    EXPECT_EQ(read(streaked(foreign, 0.1), model).state, QV_TASK_STATE_TOO_MANY_DOUBTS);
}

// Out of focus, or scanned at a low resolution and smoothed: the print's corners are fainter than the quick matcher's
// contrast, so that the fit of its corners would not settle anywhere and every question would be left in doubt.
TEST(PrintRuns, ASoftScanIsSettledWhereItLiesAndRead) {
    const sheets::Design design = printedIn({.blue = 90, .green = 90, .red = 90}, {Kind::ChoiceRows, 60, 4, false, 16});
    const QvPaperInfo model = matchingModelOf(design);
    // Light pencil left lighter still, which the reader may doubt.
    constexpr int kFewDoubted = 3;
    const struct {
        int dpi;
        sheets::Scanner scanner;
    } cases[] = {
        {100, {.blur = 1}},
        {200, {.skew = 0.6, .blur = 1.2}},
        {100, {.skew = -0.8, .blur = 1, .printScale = {1.01, 0.995}}},
    };
    for (unsigned seed = 1; const auto& [dpi, scanner] : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, scanner, dpi);
        const Reading reading = read(sheet.image, QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        const Grades grades = grade(reading, sheet.truth);
        EXPECT_EQ(grades.wrong, 0);
        EXPECT_GE(grades.right, static_cast<int>(sheet.truth.questions.size()) - kFewDoubted);
    }
}

// A sheet folded down the middle before it was scanned has a band of shadow along the fold, here over a column of
// options, which leaves them as grey as light pencil. The fold runs along the page, which the scanner turns, or a
// little askew on it, as a sheet folded by hand is.
TEST(PrintRuns, AFoldsShadowOverAColumnOfOptionsIsNoMark) {
    constexpr double kShadow = 0.35;  // of the grey level at the fold
    constexpr double kSpread = 12;    // pixels of the 200 dpi scan, as a standard deviation
    const sheets::Design design = form({Kind::ChoiceRows, 60, 4, false, 16});
    const QvPaperInfo model = matchingModelOf(design);
    // Through the middle of an option of the first question, `slope` pixels sideways for each down.
    const auto folded = [&](const sheets::Sheet& sheet, int option, double slope) {
        const cv::Point offset = sheet.truth.pages[0].position.boundingRect().tl();
        const cv::Rect& place = sheet.truth.questions[0].itemPos[option];
        const cv::Point2d through(offset.x + (place.x + place.width / 2.0) * 2, offset.y + place.y * 2);
        cv::Mat shaded = sheet.image.clone();
        for (int y = 0; y < shaded.rows; ++y) {
            auto* row = shaded.ptr<cv::Vec3b>(y);
            const double middle = through.x + slope * (y - through.y);
            for (int x = 0; x < shaded.cols; ++x)
                row[x] *= 1 - kShadow * std::exp(-std::pow((x - middle) / kSpread, 2));
        }
        return shaded;
    };
    // The scan from `cut` pixels below the page's top edge on, as where the page left the scanner's glass.
    const auto cutAtTop = [](const cv::Mat& scan, const sheets::Sheet& sheet, int cut) {
        const int top = cut == 0 ? 0 : sheet.truth.pages[0].position.boundingRect().y + cut;
        return scan.rowRange(top, scan.rows).clone();
    };
    const struct {
        int option;
        double degrees;
        double slope;
        int cut;
    } cases[] = {{1, 0, 0, 0}, {2, 0.6, 0, 0}, {3, -0.9, 0, 0}, {1, 0, 0.02, 0}, {2, 0.5, -0.03, 0}, {3, 0, 0, 20}};
    for (unsigned seed = 1; const auto& [option, degrees, slope, cut] : cases) {
        SCOPED_TRACE(testing::Message() << "option " << option << ", slope " << slope << ", cut " << cut);
        sheets::Answers answers = sheets::randomAnswers(design, seed);
        answers.sloppy = true;
        const sheets::Sheet sheet = sheets::make(design, answers, {.seed = seed++});
        const auto scanned = [&](const cv::Mat& scan) {
            return cutAtTop(turnedAboutItsMiddle(scan, degrees), sheet, cut);
        };
        const Reading reading = read(scanned(folded(sheet, option, slope)), QvPaperInfo(model));
        ASSERT_EQ(reading.state, QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
        EXPECT_EQ(reading.text(), read(scanned(sheet.image), QvPaperInfo(model)).text());
    }
}

}  // namespace

// Two pages of 100 rows of thin circles, kept by a 1-bit mode set light at 100 dpi: alone, no road finds the second
// sheet. After the first, the quick matcher, starting where that one lay, settled on it there, where its print differs
// too much from the model's: refused for its doubts rather than as without a page. Looking on as alone, no road found
// it, and it kept the answers that the refused reading had found.
TEST(PrintRuns, ASheetWhosePageNoRoadFindsKeepsNoReadingOfATryOnTheWay) {
    constexpr int kInkBelow = 120;
    sheets::Design design = form({Kind::ChoiceRows, 200, 4});
    design.format = sheets::Format::A3;
    const QvPaperInfo pristine = matchingModelOf(design);
    const auto scanned = [&](unsigned seed, cv::Point2d printScale, cv::Point2d printTilt) {
        const cv::Mat sheet = pupilsSheet(design, seed, sheets::batchScanner(seed)).image;
        return oneBitAtHundredDpi(sheets::printedAgain(sheet, printScale, printTilt), kInkBelow);
    };
    const cv::Mat first = scanned(1, {1, 1}, {0, 0});
    const cv::Mat second = scanned(9, {0.992, 1}, {-0.003, -0.0011});
    const Reading alone = read(second, QvPaperInfo(pristine));
    if (alone.state == QV_TASK_STATE_PAGE_NOT_FOUND) {
        EXPECT_TRUE(alone.paper.questions.empty());
    }
    const QvPaperInfo model = pristine;
    read(first, model);
    EXPECT_EQ(read(second, model).text(), alone.text());
}

// A sheet lying some 30 pixels off settles where the model lies, but so far from there that nearer the fit's reach it
// may have settled a row off, so it is looked for afresh. A fit from a far start, turned 6 degrees, then settled 1.5
// degrees too far with a fifth of the model's corners agreeing, where the checks refused the page although SURF
// finds it; and after a sheet lying where the model does, the fit from there read it.
TEST(PrintRuns, ASheetThatAFitFromAFarStartSettledAwryIsLookedForBySurf) {
    constexpr double kToHundredDpi = 0.5;
    sheets::Design oblongs =
        form({Kind::ChoiceColumns, 85, 5, false, 16, 5, sheets::Letters::Inside, true, 1.4, false});
    oblongs.thinHeader = true;
    sheets::Design circles = form({Kind::ChoiceColumns, 85, 4, false, 20, 50, sheets::Letters::Inside, true, 1, false});
    circles.thinHeader = true;
    const sheets::Scanner oblongsRun{.skew = 0.11,
                                     .shift = {17.3, -15},
                                     .paperGray = 238,
                                     .printScale = {1.0187, 0.9924},
                                     .printTilt = {0.0019, -0.0029}};
    const sheets::Scanner circlesRun{
        .skew = 0.59, .shift = {22.4, -21.1}, .printScale = {0.9826, 1.0099}, .printTilt = {0.0018, 0.0008}};
    const PupilsSheetCase cases[] = {
        {"oblongs in columns of 5", oblongs, 8003, oblongsRun},
        {"circles in columns of 50", circles, 7505, circlesRun},
    };
    for (const auto& [name, design, seed, run] : cases) {
        SCOPED_TRACE(name);
        const QvPaperInfo model = matchingModelOf(design);
        const auto atHundredDpi = [&](const cv::Mat& image) {
            cv::Mat scan;
            cv::resize(image, scan, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
            return scan;
        };
        const sheets::Sheet sheet = pupilsSheet(design, seed, run);
        const Reading reading = read(atHundredDpi(sheet.image), QvPaperInfo(model));
        expectEveryAnswerRight(reading, sheet.truth);

        const QvPaperInfo running = model;
        read(atHundredDpi(pupilsSheet(design, 2, {}).image), running);
        EXPECT_EQ(read(atHundredDpi(sheet.image), running).text(), reading.text());
    }
}

// A sheet lying some 33 pixels off and turned 1.4 degrees settles where the model lies too far from there to be taken.
// A fit from 6 degrees away then settled 2.6 degrees too far, with a quarter of the model's corners agreeing where four
// fifths had, and 16 answers were read from the rows next to theirs without a doubt.
TEST(PrintRuns, AFitFromAFarStartIsNotTakenWhereMoreAgreedWithTheFitFromTheModelsPlace) {
    constexpr double kToHundredDpi = 0.5;
    const sheets::Section columns{Kind::ChoiceColumns, 85, 4, false, 14, 50, sheets::Letters::Inside, true, 1, false};
    sheets::Design design = form(columns);
    design.sections.push_back({Kind::ChoiceColumns, 15, 4, false, 14, 50, sheets::Letters::Inside, true, 1, false});
    design.sections.push_back({Kind::Written, 1});
    design.thinHeader = true;
    const QvPaperInfo model = matchingModelOf(design);
    const sheets::Sheet sheet =
        pupilsSheet(design, 32302, {.skew = 1.383, .shift = {19.3, -15.26}, .printTilt = {-0.00164, 0.00186}});
    cv::Mat scan;
    cv::resize(sheet.image, scan, {}, kToHundredDpi, kToHundredDpi, cv::INTER_AREA);
    expectEveryAnswerRight(read(scan, model), sheet.truth);
}

// A grid of an option more than the model's three rows of boxes, its second row on a grey band, scanned in 1-bit at
// 100 dpi: the band breaks into dots past the model's last option, so only the model's ring there tells an option
// more, and a pupil's mark filling the sixth option shows none. That row was read blank without a doubt, its mark
// lost.
TEST(PrintRuns, AMarkOnAnOptionMoreOfABandedRowIsNotLost) {
    const auto rowsOfBoxes = [](int options) {
        sheets::Design made = form({Kind::ChoiceRows, 3, options, false, 0, 5, sheets::Letters::None, true, 1, false},
                                   {Kind::ChoiceRows, 10, 4, false, 0, 5, sheets::Letters::None, true, 1, false});
        made.sections.push_back({Kind::Written, 1});
        return made;
    };
    const sheets::Design other = rowsOfBoxes(6);
    sheets::Answers answers = sheets::randomAnswers(other, 5);
    answers.sloppy = false;
    answers.questions[1] = L"F";
    const sheets::Sheet sheet = sheets::make(other, answers, {.dpi = 200, .skew = 0.7, .printScale = {1.01, 0.99}});
    const Reading reading = read(oneBitAtHundredDpi(sheet.image, 160), QvPaperInfo(matchingModelOf(rowsOfBoxes(5))));
    if (reading.state == QV_TASK_STATE_SUCCESS) {
        EXPECT_EQ(grade(reading, sheet.truth).wrong, 0);
    }
}

// Letters printed inside the circles of a block of ten columns where the model prints them before: the columns stand
// closer, and the fit left the middle of the model's block a column off the sheet's, where most of its questions show
// no print of the model's. Four showed it, too few for their numbers to tell another form, and two of them, standing
// under the sheet's next numbers, were read from the next questions without a doubt.
TEST(PrintRuns, AQuestionUnderAnotherQuestionsNumberIsInDoubt) {
    const auto lettered = [](sheets::Letters letters) {
        sheets::Design made =
            form({Kind::ChoiceColumns, 10, 5, false, 20, 5, letters, true, 1, false},
                 {Kind::ChoiceRows, 15, 2, false, 20, 5, sheets::Letters::Before, true, 1, false}, true);
        made.sections.push_back({Kind::Written, 1});
        return made;
    };
    const QvPaperInfo model = matchingModelOf(lettered(sheets::Letters::Before));
    const sheets::Sheet other = pupilsSheet(lettered(sheets::Letters::Inside), 100,
                                            {.skew = 0.7, .shift = {9, -7}, .printScale = {1.01, 0.99}});
    const Reading reading = read(other.image, QvPaperInfo(model));
    if (reading.state == QV_TASK_STATE_SUCCESS) {
        EXPECT_EQ(grade(reading, other.truth).wrong, 0);
    }
    const sheets::Sheet sheet = pupilsSheet(lettered(sheets::Letters::Before), 101, {.skew = -0.3});
    expectEveryAnswerRight(read(sheet.image, QvPaperInfo(model)), sheet.truth);
}
