// Prints the form, writes the tiles into it in pen or red ink, and scans it.
#include "marked_form.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

#include "ocr/grids/rects.h"

namespace {

// Pixels of the joined page, 100 dpi.
constexpr int kPageDpi = 100;
constexpr int kScanDpi = 200;
const cv::Rect kBlankBand(30, 72, 770, 246);  // the form's instructions are whitened away
const cv::Point kNumberCorner(60, 92);
const cv::Size kCell(36, 40);              // from line to line; the lines are 1 pixel wide
const cv::Rect kTileInCell(2, 4, 33, 33);  // from the cell's corner
const cv::Size kScoreCell(50, 54);         // inside the frame
constexpr int kBoxFrame = 3;
constexpr double kRuleWidth = 1.5;  // between the halves of a double box
constexpr int kRuleColumns = 2;     // the second only partly inked
constexpr std::array kBoxRows{165, 245};
constexpr std::array kBoxColumns{60, 200, 340, 480, 620};

const cv::Vec3b kPrintInk(35, 35, 35);
const cv::Scalar kUnprinted(255, 255, 255);  // inside a box's frame
const cv::Vec3f kRedInk(45, 35, 205);        // blue, green, red
constexpr int kJpegQuality = 90;

// The colour of the paper, which most of a tile shows: the median of each channel.
float medianOf(const cv::Mat1b& channel) {
    std::vector<uchar> values(channel.begin(), channel.end());
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::ranges::nth_element(values, middle);
    return std::max<float>(1, *middle);
}

cv::Vec3f paperOf(const cv::Mat3b& tile) {
    std::vector<cv::Mat1b> channels;
    cv::split(tile, channels);
    return {medianOf(channels[0]), medianOf(channels[1]), medianOf(channels[2])};
}

cv::Mat3b resized(const cv::Mat3b& tile, cv::Size size) {
    cv::Mat3b small;
    cv::resize(tile, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

// Paper darkened as the tile shows it, channel by channel, so that blue ink stays blue and pencil grey.
void writeInPen(cv::Mat3b area, const cv::Mat3b& tile) {
    const cv::Mat3b ink = resized(tile, area.size());
    const cv::Vec3f paper = paperOf(ink);
    area.forEach([&](cv::Vec3b& pixel, const int* at) {
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] =
                cv::saturate_cast<uchar>(pixel[channel] * std::min(1.0F, ink(at[0], at[1])[channel] / paper[channel]));
    });
}

// Mixed from the paper towards red by the darkness of the stroke, so that light pencil comes out pink.
void writeInRed(cv::Mat3b area, const cv::Mat3b& tile) {
    const cv::Mat3b ink = resized(tile, area.size());
    cv::Mat1b gray;
    cv::cvtColor(ink, gray, cv::COLOR_BGR2GRAY);
    const float paper = medianOf(gray);
    area.forEach([&](cv::Vec3b& pixel, const int* at) {
        const float darkness = std::clamp((paper - gray(at[0], at[1])) / paper, 0.0F, 1.0F);
        const cv::Vec3f mixed = cv::Vec3f(pixel) + darkness * (kRedInk - cv::Vec3f(pixel));
        pixel = cv::Vec3b(mixed);
    });
}

// Centred, the margin on its narrower side.
cv::Rect tileInScoreCell(const cv::Rect& cell, int margin) {
    const int side = std::min(cell.width, cell.height) - 2 * margin;
    return {cell.x + (cell.width - side) / 2, cell.y + (cell.height - side) / 2, side, side};
}

// What a cut takes off a box or row: `across` or `down` of it from the side, and its frame and a little beyond.
cv::Rect cutOff(const cv::Rect& box, Cut cut, int across, int down) {
    const cv::Rect beyond = qvGrowRect(box, kBoxFrame);
    switch (cut) {
        case Cut::None: return {};
        case Cut::Left: return {beyond.x, beyond.y, box.x + across - beyond.x, beyond.height};
        case Cut::Right: return {box.br().x - across, beyond.y, beyond.br().x - (box.br().x - across), beyond.height};
        case Cut::Top: return {beyond.x, beyond.y, beyond.width, box.y + down - beyond.y};
        case Cut::Bottom: return {beyond.x, box.br().y - down, beyond.width, beyond.br().y - (box.br().y - down)};
    }
    return {};
}

void whitenBand(cv::Mat3b& page, const cv::Rect& band) {
    // The band holds little print, so its median is the colour of the paper.
    page(band).setTo(cv::Scalar(paperOf(page(band).clone())));
}

}  // namespace

cv::Size boxSize(BoxKind kind) {
    const int cells = kind == BoxKind::Double ? 2 : 1;
    const int rule = kind == BoxKind::Double ? kRuleColumns : 0;
    return {2 * kBoxFrame + cells * kScoreCell.width + rule, 2 * kBoxFrame + kScoreCell.height};
}

// The places to write into, inside the frame; tens first.
std::vector<cv::Rect> scoreCells(const cv::Rect& box, BoxKind kind) {
    const cv::Point inside = box.tl() + cv::Point(kBoxFrame, kBoxFrame);
    std::vector<cv::Rect> cells{{inside, kScoreCell}};
    if (kind == BoxKind::Double)
        cells.emplace_back(inside + cv::Point(kScoreCell.width + kRuleColumns, 0), kScoreCell);
    return cells;
}

cv::Size numberRowSize() {
    return {kNumberCells * kCell.width + 1, kCell.height + 1};
}

std::vector<cv::Rect> numberCells(const cv::Rect& row) {
    std::vector<cv::Rect> cells;
    for (int cell = 0; cell < kNumberCells; ++cell)
        cells.emplace_back(row.tl() + cv::Point(cell * kCell.width, 0), kCell);
    return cells;
}

void printNumberCells(cv::Mat3b& page, const cv::Rect& row) {
    for (const cv::Rect& cell : numberCells(row))
        cv::rectangle(page, cell.tl(), cell.br(), kPrintInk);
}

// The rule's width is not whole pixels: its last column gets the fraction of ink.
void printBox(cv::Mat3b& page, const cv::Rect& box, BoxKind kind) {
    page(box).setTo(kPrintInk);
    for (const cv::Rect& cell : scoreCells(box, kind))
        page(cell).setTo(kUnprinted);
    if (kind != BoxKind::Double)
        return;
    const double fraction = kRuleWidth - (kRuleColumns - 1);
    const cv::Rect partial(box.x + kBoxFrame + kScoreCell.width + kRuleColumns - 1, box.y + kBoxFrame, 1,
                           kScoreCell.height);
    page(partial).setTo(fraction * cv::Scalar(kPrintInk) + (1 - fraction) * kUnprinted);
}

int maxBoxes() {
    return static_cast<int>(kBoxRows.size() * kBoxColumns.size());
}

int maxScoreMargin() {
    return (std::min(kScoreCell.width, kScoreCell.height) - 1) / 2;
}

FormLayout formLayout(BoxKind kind, int boxes) {
    if (boxes > maxBoxes())
        throw std::invalid_argument("the form holds at most " + std::to_string(maxBoxes()) + " score boxes");
    FormLayout layout{kind, {kNumberCorner, numberRowSize()}, {}};
    for (int box = 0; box < boxes; ++box) {
        const cv::Point corner(kBoxColumns[box % kBoxColumns.size()], kBoxRows[box / kBoxColumns.size()]);
        layout.boxes.emplace_back(corner, boxSize(kind));
    }
    return layout;
}

std::vector<DrawnObject> drawnObjects(const FormLayout& layout, int margin) {
    std::vector<DrawnObject> objects;
    DrawnObject& number = objects.emplace_back();
    number.rect = qvGrowRect(layout.numberCells, margin);
    number.info.type = QV_OBJECT_HANDWRITTEN_NUMBER;
    number.info.horizontal = true;
    number.info.number = kNumberCells;
    for (const cv::Rect& box : layout.boxes) {
        DrawnObject& score = objects.emplace_back();
        score.rect = qvGrowRect(box, margin);
        score.info.type = QV_OBJECT_SCORE_BOX;
        score.info.number = 1;
    }
    return objects;
}

cv::Point joinedOrigin(const cv::RotatedRect& frame, int scanDpi) {
    if (frame.angle != 0)
        throw std::invalid_argument("the form is printed upright: the frame's angle must be 0");
    const cv::Point2f corner =
        (frame.center - 0.5F * cv::Point2f(frame.size)) * (static_cast<float>(kPageDpi) / scanDpi);
    return {cvRound(corner.x), cvRound(corner.y)};
}

cv::Mat3b composeSheet(const cv::Mat3b& page, cv::Point origin, const FormLayout& layout, const Marks& marks) {
    cv::Mat3b sheet = page.clone();
    cv::Mat3b joined = sheet(cv::Rect(origin, page.size() - cv::Size(origin)));
    whitenBand(joined, kBlankBand);
    printNumberCells(joined, layout.numberCells);
    for (const cv::Rect& box : layout.boxes)
        printBox(joined, box, layout.kind);

    const std::vector<cv::Rect> digitCells = numberCells(layout.numberCells);
    for (size_t cell = 0; cell < marks.numberDigits.size(); ++cell)
        writeInPen(joined(kTileInCell + digitCells.at(cell).tl()), marks.numberDigits[cell]);
    for (size_t box = 0; box < marks.scores.size(); ++box) {
        const std::vector<cv::Rect> cells = scoreCells(layout.boxes.at(box), layout.kind);
        for (size_t digit = 0; digit < marks.scores[box].size(); ++digit)
            writeInRed(joined(tileInScoreCell(cells.at(digit), marks.scoreMargin)), marks.scores[box][digit]);
    }
    const cv::Scalar kBeyondScan = cv::Scalar::all(255);
    for (const cv::Rect& box : layout.boxes)
        joined(cutOff(box, marks.cut, cvRound(box.width * kCutShare), cvRound(box.height * kCutShare)))
            .setTo(kBeyondScan);
    const cv::Rect& row = layout.numberCells;
    joined(cutOff(row, marks.cut, cvRound(kCell.width * kCutCells), cvRound(row.height * kCutShare)))
        .setTo(kBeyondScan);
    return sheet;
}

std::vector<uchar> scanSheet(const cv::Mat3b& composed, int blackBelow) {
    constexpr double kZoom = static_cast<double>(kScanDpi) / kPageDpi;
    cv::Mat3b scan;
    cv::resize(composed, scan, {}, kZoom, kZoom, cv::INTER_CUBIC);
    if (blackBelow > 0) {
        cv::Mat1b gray;
        cv::cvtColor(scan, gray, cv::COLOR_BGR2GRAY);
        cv::threshold(gray, gray, blackBelow - 1, UCHAR_MAX, cv::THRESH_BINARY);
        cv::cvtColor(gray, scan, cv::COLOR_GRAY2BGR);
    }
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", scan, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
    return jpeg;
}
