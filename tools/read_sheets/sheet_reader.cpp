#include "read_sheets/sheet_reader.h"

#include <atomic>
#include <thread>

#include "foundation/json.h"
#include "foundation/text.h"
#include "foundation/timer.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/questions/score_box.h"
#include "ocr/test_paper_discern.h"
#include "workflow/result_image.h"

namespace {

template <typename Items, typename Convert>
Json::Value arrayOf(const Items& items, Convert convert) {
    Json::Value array(Json::arrayValue);
    for (const auto& item : items)
        array.append(convert(item));
    return array;
}

Json::Value questionJson(const QvQuestionInfo& question) {
    Json::Value json;
    json["type"] = question.type;
    json["answer"] = lwWstringToUtf8(question.answer);
    json["score"] = question.score;
    json["doubt"] = question.locationDoubt || question.unsure;
    return json;
}

Json::Value symbolJson(const QvCommentSymbol& symbol) {
    Json::Value json;
    json["text"] = lwWstringToUtf8(symbol.text);
    json["pos"] = arrayOf(std::array{symbol.pos.x, symbol.pos.y, symbol.pos.width, symbol.pos.height}, std::identity());
    return json;
}

// The marked cells, counted from 1 as the service gets them.
Json::Value stripJson(const QvErrorGridInfo& strip) {
    Json::Value marked(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < strip.cells.size(); ++i) {
        if (strip.cells[i].filled)
            marked.append(i + 1);
    }
    return marked;
}

}  // namespace

SheetReading SheetReader::read(const std::wstring& file) const {
    const LwTimer timer = LwTimer::started();
    SheetReading reading;
    reading.file = file;
    cv::Mat joined;
    reading.state = qvDiscernPaperFile(file, joined, reading.paper, params, mode, model, true);
    if (std::vector<uchar> jpeg; reading.state == QV_TASK_STATE_SUCCESS && ! qvEncodeImage(".jpg", joined, jpeg))
        reading.state = QV_TASK_STATE_FILE_UNWRITABLE;
    reading.ms = timer.elapsed() * 1000;
    return reading;
}

std::vector<SheetReading> SheetReader::readAll(const std::vector<std::wstring>& files, int threads) const {
    std::vector<SheetReading> readings(files.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            readings[i] = read(files[i]);
    };
    std::vector<std::jthread> workers(threads);
    for (std::jthread& worker : workers)
        worker = std::jthread(work);
    workers.clear();
    return readings;
}

bool loadTrainedModels() {
    bool loaded = true;
    for (const auto init : {qvScoreBoxInit, qvPaperNumberBoxInit, qvCommentSymbolInit, qvHandwrittenNumeralBoxInit})
        loaded &= init();
    return loaded;
}

std::string toJson(const SheetReading& reading) {
    const QvPaperInfo& paper = reading.paper;
    Json::Value json;
    json["file"] = lwWstringToUtf8(reading.file);
    json["state"] = reading.state;
    json["ms"] = reading.ms;
    json["paperNumber"] = lwWstringToUtf8(qvPaperNumberText(paper.paperNumber));
    json["studentId"] = lwWstringToUtf8(qvStudentIdText(paper.studentId));
    json["studentDoubt"] = qvStudentIdIsDoubtful(paper.studentId);
    json["absent"] = paper.absent.filled;
    json["questions"] = arrayOf(paper.questions, questionJson);
    json["symbols"] = arrayOf(paper.commentSymbols, symbolJson);
    json["strips"] = arrayOf(paper.errorGrids, stripJson);
    std::string line = lwJsonWrite(json);
    std::erase(line, '\n');
    return line;
}
