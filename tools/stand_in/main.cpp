// Runs the stand-in marking service and bucket on loopback, so that karvo can be tried without the real ones.
// Standard output gets the variables that point karvo at them; standard error lists what arrives.

#include <csignal>
#include <iostream>
#include <syncstream>

#include "sheets/sheets.h"
#include "support/stand_in_bucket.h"
#include "support/stand_in_service.h"

namespace {

constexpr size_t kMaxShownValue = 40;  // bytes; longer values are picture URLs and question lists
constexpr int kFormRows = 5;

QvExamInfo mathsExam(const std::wstring& code, const std::wstring& name, QV_MARKING_MODE mode) {
    return {.examCode = code,
            .examName = name,
            .gradeName = L"八年级",
            .subjectName = L"数学",
            .userName = L"王老师",
            .markingMode = mode};
}

// All of them fit the batch that make_sheets writes, whose sheets carry the first one's number.
void addExams(StandInService& service) {
    const sheets::Design design;
    const QvPaperInfo blank = sheets::makeJoined(design).truth;
    service.addExam(mathsExam(design.printedNumber, L"期中考试（有痕）", QV_MARKING_MODE_TRACED));
    service.addExam(mathsExam(L"2026002", L"期中考试（无痕）", QV_MARKING_MODE_TRACELESS));
    service.addExam(mathsExam(L"2026003", L"月考（已有标准试卷）", QV_MARKING_MODE_TRACED));
    service.storeModelPaper(L"2026003", blank);
    service.addExam(mathsExam(L"2026004", L"月考（在线答题卡）", QV_MARKING_MODE_TRACED));
    service.addAnswerCard(L"2026004", L"card1", blank);
}

void addForms(StandInService& service) {
    service.addForm(L"A123", L"导学稿：一次函数", kFormRows);
    service.addForm(L"B123", L"教辅：第三章", kFormRows);
}

void printCall(const ReceivedCall& call) {
    std::osyncstream line(std::cerr);
    line << "service " << call.http.method << ' ' << call.http.path;
    for (const auto& [name, value] : call.fields) {
        if (! value.empty() && value.size() <= kMaxShownValue && name != "_platform" && name != "mac")
            line << ' ' << name << '=' << value;
    }
    line << '\n';
}

}  // namespace

int main() {
    // Blocked before any thread starts, so that only the wait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    StandInService service;
    StandInBucket bucket;
    addExams(service);
    addForms(service);
    service.onCall(printCall);
    bucket.onPut([](const std::string& key) { std::osyncstream(std::cerr) << "bucket  PUT " << key << '\n'; });

    std::cout << "export KARVO_SERVICE_URL=" << service.url() << '\n';
    for (const auto& [name, value] : bucket.environment())
        std::cout << "export " << name << '=' << value << '\n';
    std::cout.flush();
    std::cerr << "Start karvo with these variables; make_sheets writes a batch for it. Ctrl+C stops.\n";

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << service.sheets().size() << " sheets and " << bucket.keys().size() << " objects arrived.\n";
}
