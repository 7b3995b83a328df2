// What the whole-run tests share: an examination that the service knows, and short ways to say what was read.
#pragma once

#include <gmock/gmock.h>

#include <future>
#include <set>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "support/whole_run.h"
#include "workflow/work_task.h"

inline constexpr wchar_t kExamCode[] = L"2026001";

inline QvExamInfo examOf(const std::wstring& code, QV_MARKING_MODE mode = QV_MARKING_MODE_TRACED) {
    return {.examCode = code, .examName = L"考试" + code, .markingMode = mode};
}

// Few questions, to keep the tests quick.
inline sheets::Design smallDesign() {
    return {.sections = {{sheets::Kind::ChoiceRows, 5}, {sheets::Kind::Scored, 1}}};
}

inline std::vector<QV_TASK_STATE> statesOf(QV_TASK_STATE QvWorkTaskItem::*state) {
    std::vector<QV_TASK_STATE> states;
    for (unsigned index = 0; index < qvWorkTask.itemCount(); ++index)
        states.push_back(qvWorkTask.item(index).*state);
    return states;
}

inline void PrintTo(const RecorderWindow::FinishCounts& counts, std::ostream* out) {
    *out << counts.uploadOk << " uploaded, " << counts.uploadFailed << " not, " << counts.ocrFailed << " unrecognised";
}

// Holds back the service's replies to one kind of call until it is opened.
class Gate {
public:
    Gate(StandInService& service, Call call) {
        service.onCall([call, opened = opening_.get_future().share()](const ReceivedCall& received) {
            if (received.call == call)
                opened.wait();
        });
    }

    void open() { opening_.set_value(); }

private:
    std::promise<void> opening_;  // dropping it opens the gate too
};

class RunFixture : public testing::Test, public WholeRun {
protected:
    using Counts = RecorderWindow::FinishCounts;

    // Leaves the operator looking at the first of so many sheets of an examination that has no model paper yet.
    [[nodiscard]] bool checkSheets(int count) {
        service.addExam(examOf(kExamCode));
        truths = writeSheets(input, smallDesign(), count);
        return start() && check(input) && window.step == QV_WORK_STEP_EDIT_QUESTIONS;
    }

    // Each as its pupil's number followed by the choices.
    std::multiset<std::wstring> readingsAtService() const;
    static std::multiset<std::wstring> readingsOf(const std::vector<QvPaperInfo>& papers);

    std::vector<QvPaperInfo> truths;
};
