#include "sheets/sheets.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <fstream>

#include "sheets/form.h"
#include "sheets/scan.h"

namespace sheets {
namespace {

constexpr int kPageDpi = 100;
constexpr int kLeastZoom = 2;  // small print needs finer pixels than it is scanned with

bool has(const Design& design, Kind kind) {
    return std::ranges::count(design.sections, kind, &Section::kind) > 0;
}

void printSection(Form& form, const Section& section) {
    switch (section.kind) {
        case Kind::ChoiceRows: return printChoiceRows(form, section);
        case Kind::ChoiceColumns: return printChoiceColumns(form, section);
        case Kind::Written:
        case Kind::Scored: return printAnswerAreas(form, section);
        case Kind::RightWrong: return printRightWrongBoxes(form, section);
        case Kind::ErrorStrips: return printErrorStrips(form, section);
    }
}

Sheet printed(const Design& design, const Answers& answers, int zoom) {
    Form form(design, answers, zoom);
    printMargins(form);
    printHeader(form);
    printIdentity(form);
    for (const Section& section : design.sections)
        printSection(form, section);
    form.truth.unlocated = false;
    form.truth.locateMethod = design.locatingMarks ? QV_LOCATE_BY_MARKS : QV_LOCATE_BY_MATCHING;
    return {{}, form.canvas.picture(), form.truth};
}

void encode(Sheet& sheet, int quality) {
    cv::imencode(".jpg", sheet.image, sheet.jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
}

}  // namespace

QV_MARKING_MODE Design::mode() const {
    if (has(*this, Kind::ErrorStrips))
        return QV_MARKING_MODE_ERROR_REGISTRY_FORM;
    return has(*this, Kind::Scored) ? QV_MARKING_MODE_TRACED : QV_MARKING_MODE_TRACELESS;
}

bool Design::needsModel() const {
    const bool unsearched = identity == Identity::Handwritten || identity == Identity::Barcode ||
                            (identity == Identity::ClassSeatAcross && ! has(*this, Kind::ErrorStrips));
    return unsearched || ! locatingMarks || ! heavyFrames || has(*this, Kind::RightWrong);
}

void Sheet::save(const std::filesystem::path& path) const {
    std::ofstream file;
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg.data()), std::ssize(jpeg));
    file.close();
}

Sheet make(const Design& design, const Answers& answers, const Scanner& scanner) {
    const int zoom = std::max(kLeastZoom, (scanner.dpi + kPageDpi - 1) / kPageDpi);
    Sheet sheet = printed(design, answers, zoom);
    sheet.image = scan(sheet.image, zoom, design, scanner, sheet.truth);
    encode(sheet, scanner.jpegQuality);
    sheet.image = cv::imdecode(sheet.jpeg, cv::IMREAD_COLOR);
    return sheet;
}

Sheet makeJoined(const Design& design, const Answers& answers) {
    Sheet sheet = printed(design, answers, kLeastZoom);
    cv::resize(sheet.image, sheet.image, sheet.image.size() / kLeastZoom, 0, 0, cv::INTER_AREA);
    encode(sheet, Scanner().jpegQuality);
    for (const cv::Rect2d page : sheet.truth.pagePos) {
        QvPageLocation& location = sheet.truth.pages.emplace_back();
        location.position = {centerOf(page), page.size(), 0};
        location.kind = kQvLocatedPageKind;
    }
    return sheet;
}

}  // namespace sheets
