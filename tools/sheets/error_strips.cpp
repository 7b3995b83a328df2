#include "sheets/form.h"

namespace sheets {
namespace {

constexpr int kStripLeft = 180;  // on its page
constexpr int kLine = 2;
const cv::Size kCell(48, 30);

QvErrorGridInfo printStrip(Form& form, std::wstring_view caption, const std::vector<int>& marked) {
    const cv::Rect block = form.flow.take(kCell.height + 16);
    const cv::Point origin(block.x / kPageWidth * kPageWidth + kStripLeft, block.y);
    const size_t numbersBefore = form.truth.errorGrids.size() * kStripCells;
    form.canvas.text(caption, origin + cv::Point(-34, kCell.height / 2));

    QvErrorGridInfo strip;
    for (int i = 0; i < kStripCells; ++i) {
        const cv::Rect outer(origin + cv::Point(i * kCell.width, 0), kCell + cv::Size(kLine, kLine));
        const cv::Rect inner(outer.tl() + cv::Point(kLine, kLine), outer.br() - cv::Point(kLine, kLine));
        const bool filled = std::ranges::count(marked, i) > 0;
        form.canvas.frame(outer, kLine);
        form.canvas.text(std::to_wstring(numbersBefore + i + 1), centerOf(inner), kQuestionNumber);
        if (filled)
            form.pupil.glyph(L"/", cv::Rect(inner.x + 12, inner.y + 2, inner.width - 24, inner.height - 4));
        strip.pos |= outer;
        strip.cells.push_back({.pos = inner, .filled = filled, .unsure = false, .confidence = 1});
    }
    return strip;
}

}  // namespace

// The reader passes over the first strip of a sheet, which shows how to mark one.
void printErrorStrips(Form& form, const Section& section) {
    std::vector<QvErrorGridInfo>& strips = form.truth.errorGrids;
    form.flow.startSection(L"错题登记（在做错的题号上划一条斜线）");
    if (strips.empty())
        printStrip(form, L"示例", {2});
    for (int i = 0; i < section.count; ++i)
        strips.push_back(printStrip(form, L"题号", entryOrBlank(form.answers.strips, strips.size())));
}

}  // namespace sheets
