// Puts a pupil's number and a marker's scores onto a sheet, reads it, and times the readers on what was found.
#include "hand_sheets.h"

#include <fmt/core.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>

#include "foundation/text.h"
#include "imaging/image_helpers.h"
#include "ocr/gray_image.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/questions/score_box.h"
#include "ocr/test_paper_discern.h"
#include "platform/encoding.h"
#include "read_sheets/processor_time.h"

namespace {

const cv::Scalar kFoundCell(0, 160, 0);
const cv::Scalar kFoundBox(200, 100, 0);

const std::vector<Writing>& scoresOf(const Material& material, BoxKind kind) {
    return kind == BoxKind::Single ? material.scores.singles : material.scores.doubles;
}

Marks marksOf(const SheetPlan& plan, const Material& material) {
    Marks marks{.scoreMargin = material.scoreMargin, .cut = material.cut};
    for (const int tile : material.numbers[plan.number])
        marks.numberDigits.push_back(material.tiles[tile].image);
    for (const int score : plan.scores) {
        std::vector<cv::Mat3b>& box = marks.scores.emplace_back();
        for (const int tile : scoresOf(material, plan.examination->layout.kind)[score])
            box.push_back(material.tiles[tile].image);
    }
    return marks;
}

// Sheets are counted from 1, as their files are named.
Origin originOf(const Writing& writing, const Material& material, int sheet, int place) {
    Origin origin{sheet + 1, place, {}};
    for (const int tile : writing)
        origin.columns.push_back(material.tiles[tile].column);
    return origin;
}

NumberReading numberReading(const SheetPlan& plan, const Material& material, const QvPaperInfo* paper) {
    const Writing& writing = material.numbers[plan.number];
    NumberReading reading{truthOf(writing, material.tiles), {}, true, originOf(writing, material, plan.number, 0)};
    if (paper && paper->studentId.type == QV_STUDENT_ID_HANDWRITTEN) {
        reading.read = lwWstringToUtf8(qvStudentIdText(paper->studentId));
        reading.flagged = qvStudentIdIsDoubtful(paper->studentId);
    }
    return reading;
}

std::vector<const QvQuestionInfo*> scoreBoxesOf(const QvPaperInfo& paper) {
    std::vector<const QvQuestionInfo*> boxes;
    for (const QvQuestionInfo& question : paper.questions) {
        if (question.type == QV_QUESTION_SCORE_BOX)
            boxes.push_back(&question);
    }
    return boxes;
}

// The model's questions come in the order they were drawn, which is the order of the layout's boxes.
void addScoreReadings(std::vector<ScoreReading>& readings, const SheetPlan& plan, const Material& material,
                      const QvPaperInfo* paper) {
    const FormLayout& layout = plan.examination->layout;
    std::vector<const QvQuestionInfo*> boxes = paper ? scoreBoxesOf(*paper) : std::vector<const QvQuestionInfo*>();
    if (boxes.size() != layout.boxes.size())
        boxes.assign(layout.boxes.size(), nullptr);
    for (int place = 0; const int score : plan.scores) {
        const Writing& writing = scoresOf(material, layout.kind)[score];
        ScoreReading& reading = readings.emplace_back();
        reading.kind = layout.kind == BoxKind::Single ? ScoreKind::Single : ScoreKind::Double;
        reading.truth = truthOf(writing, material.tiles);
        reading.origin = originOf(writing, material, plan.number, place);
        if (const QvQuestionInfo* question = boxes[place++]) {
            reading.read = lwWstringToUtf8(question->answer);
            reading.score = question->score;
            qvParseScoreText(question->answer, reading.crossed);
            reading.flagged = question->unsure;
        }
    }
}

// The readers alone, on the cells and boxes where the driver found them.
void timeReaders(Costs& costs, const cv::Mat& joined, const QvPaperInfo& paper, const Examination& examination) {
    cv::Mat stretched;
    lwcvStretchContrast(qvRequireGray(joined, "timeReaders"), stretched, kDarkPixelRatio);
    for (const cv::Rect& cell : paper.studentId.handwritten.itemPos) {
        QvHandwrittenNumberInfo scratch;
        const cv::Mat pixels = stretched(qvClipRect(cell, stretched.size()));
        costs.cellMs += processorMs([&] { qvHandwrittenCellRead(scratch, pixels); });
        ++costs.cells;
    }
    const bool single = examination.layout.kind == BoxKind::Single;
    for (const QvQuestionInfo* box : scoreBoxesOf(paper)) {
        QvQuestionInfo scratch = *box;
        const double ms =
            processorMs([&] { qvScoreBoxQuestionDiscern(scratch, joined, examination.params.scoreBoxType); });
        (single ? costs.singleBoxMs : costs.doubleBoxMs) += ms;
        ++(single ? costs.singleBoxes : costs.doubleBoxes);
    }
}

}  // namespace

ScanFolder::ScanFolder(const std::string& saveTo) : saving_(! saveTo.empty()) {
    if (! saving_)
        temporary_.emplace();
    path_ = saving_ ? std::filesystem::path(saveTo) : std::filesystem::path(lwNativePath(temporary_->path()));
    std::filesystem::create_directories(path_);
}

std::wstring ScanFolder::write(const std::string& name, const std::vector<uchar>& bytes) const {
    const std::filesystem::path path = path_ / name;
    std::ofstream file(path, std::ios::binary);
    if (! file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot write " + path.string());
    return lwFromNativePath(path.native());
}

void ScanFolder::keep(const std::string& name, const cv::Mat& picture) const {
    if (saving_ && ! cv::imwrite(path_ / name, picture))
        throw std::runtime_error("cannot write " + (path_ / name).string());
}

void keepFound(const ScanFolder& folder, const std::string& name, const cv::Mat& joined, const QvPaperInfo& paper) {
    cv::Mat found = joined.clone();
    for (const cv::Rect& cell : paper.studentId.handwritten.itemPos)
        cv::rectangle(found, cell, kFoundCell);
    for (const QvQuestionInfo& question : paper.questions) {
        for (const cv::Rect& box : question.pos)
            cv::rectangle(found, box, kFoundBox);
    }
    folder.keep(name + "_found.png", found);
}

void readSheet(HandReadings& readings, const SheetPlan& plan, const Material& material, const ScanFolder& folder) {
    const Examination& examination = *plan.examination;
    const std::string name = fmt::format("sheet{:03}", plan.number + 1);
    const cv::Mat3b composed =
        composeSheet(material.page, material.origin, examination.layout, marksOf(plan, material));
    folder.keep(name + ".png", composed);
    const std::wstring scan = folder.write(name + ".jpg", scanSheet(composed, material.blackBelow));

    cv::Mat joined;
    QvPaperInfo paper;
    QV_TASK_STATE state{};
    readings.costs.sheetMs += processorMs([&] {
        state = qvDiscernPaperFile(scan, joined, paper, examination.params, kHandsMode, &examination.model, true);
    });
    ++readings.costs.sheets;
    const bool read = state == QV_TASK_STATE_SUCCESS;
    readings.failedSheets += read ? 0 : 1;
    readings.numbers.push_back(numberReading(plan, material, read ? &paper : nullptr));
    addScoreReadings(readings.scores, plan, material, read ? &paper : nullptr);
    if (read) {
        timeReaders(readings.costs, joined, paper, examination);
        keepFound(folder, name, joined, paper);
    }
}
