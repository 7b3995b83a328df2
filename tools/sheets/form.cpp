#include "sheets/form.h"

#include "foundation/text.h"
#include "sheets/symbols.h"

namespace sheets {
namespace {

constexpr auto kPupilInks = std::to_array<Ink>({grayInk(30), grayInk(75), {140, 50, 30}});
constexpr auto kTeacherInks = std::to_array<Ink>({{45, 35, 215}, {70, 60, 230}, {50, 30, 185}});

constexpr int kTallBlockRoom = 56;
constexpr Type kBubbleLabel = {.size = 9, .align = Align::Center};
constexpr double kBubbleOutline = 0.9;
constexpr double kLetterBefore = 5;       // pixels from a bubble's left to the middle of its letter before it
constexpr double kRoundLabelShare = 0.5;  // of the circle's diameter: the letter keeps clear of the outline
constexpr int kQrModule = 4;
constexpr int kQrQuietZone = 4 * kQrModule;

}  // namespace

std::vector<std::wstring> eachOf(std::wstring_view labels) {
    std::vector<std::wstring> texts;
    for (const wchar_t label : labels)
        texts.emplace_back(1, label);
    return texts;
}

Form::Form(const Design& sheetDesign, const Answers& sheetAnswers, int zoom)
    : design(sheetDesign),
      answers(sheetAnswers),
      canvas({kPageWidth * design.pages(), kPageHeight}, zoom, design.print),
      flow(canvas, design.pages(), design.identity == Identity::ClassSeatDown ? kLeft + kTallBlockRoom : kLeft,
           design.thinHeader),
      pencil(canvas, Dice(answers.seed, Purpose::Pencil), answers.sloppy),
      pupil(canvas, Dice(answers.seed, Purpose::Pupil), kPupilInks[answers.seed % kPupilInks.size()]),
      teacher(canvas, Dice(answers.seed, Purpose::Teacher),
              kTeacherInks[answers.seed / kPupilInks.size() % kTeacherInks.size()]) {}

QvQuestionInfo& Form::addQuestion(QV_QUESTION_TYPE type, cv::Rect pos, double fullScore) {
    QvQuestionInfo question = located(QvQuestionInfo());
    question.type = type;
    question.pos = {pos};
    if (type != QV_QUESTION_SUBJECTIVE)
        question.answer = entryOrBlank(answers.questions, truth.questions.size());
    question.autoNo = static_cast<int>(truth.questions.size()) + 1;
    question.questionNo = std::to_wstring(question.autoNo);
    question.fullScore = fullScore;
    return truth.questions.emplace_back(question);
}

std::vector<cv::Rect> Form::bubbles(cv::Rect first, cv::Point step, std::wstring_view labels, std::wstring_view answer,
                                    bool round, Letters letters) {
    Type label = kBubbleLabel;
    if (round)
        label.size = std::min(label.size, std::min(first.width, first.height) * kRoundLabelShare);
    std::vector<cv::Rect> places;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < labels.size(); ++i) {
        places.push_back(first + step * static_cast<int>(i));
        if (round)
            canvas.ring(centerOf(places.back()), cv::Size2d(places.back().size()) / 2.0, kBubbleOutline);
        else
            canvas.frame(places.back(), kBubbleOutline);
        const cv::Point2d middle = centerOf(places.back());
        if (letters == Letters::Inside)
            canvas.text(labels.substr(i, 1), middle, label);
        else if (letters == Letters::Before)
            canvas.text(labels.substr(i, 1), middle - cv::Point2d(places.back().width / 2.0 + kLetterBefore, 0),
                        kBubbleLabel);
        if (answer.find(labels[i]) != std::wstring_view::npos)
            chosen.push_back(i);
    }
    pencil.choose(places, chosen, round);
    return places;
}

QvCodeResult Form::qrCode(const std::wstring& text, cv::Point origin) {
    const cv::Mat1b modules = qrModules(lwWstringToAnsi(text));
    const cv::Rect rect(origin, modules.size() * kQrModule);
    canvas.modules(modules, rect);

    const cv::Point quiet(kQrQuietZone, kQrQuietZone);
    const cv::Point last = rect.br() - cv::Point(1, 1);
    QvCodeResult code;
    code.area = {rect.tl() - quiet, rect.br() + quiet};
    code.text = text;
    code.format = L"QR-Code";
    code.corners = {{origin, {last.x, origin.y}, last, {origin.x, last.y}}};
    code.boundingRect = rect;
    return code;
}

}  // namespace sheets
