#include "platform/twain/sane_setup.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/twain/sane_option.h"

namespace {

struct PaperSize {
    int twainSize;
    double widthMm;
    double heightMm;
};

// Larger than any scanner, which then takes the largest area that it has.
constexpr PaperSize kLargestArea{54, 2000, 2000};

constexpr PaperSize kPaperSizes[] = {
    {1, 210, 297},       // A4
    {2, 182, 257},       // JIS B5
    {3, 215.9, 279.4},   // Letter
    {4, 215.9, 355.6},   // Legal
    {5, 148, 210},       // A5
    {6, 250, 353},       // B4
    {7, 125, 176},       // B6
    {9, 279.4, 431.8},   // Ledger
    {10, 184.2, 266.7},  // Executive
    {11, 297, 420},      // A3
    {12, 353, 500},      // B3
    {13, 105, 148},      // A6
    {29, 176, 250},      // B5
    {38, 257, 364},      // JIS B4
    kLargestArea,
};

using Names = std::initializer_list<const char*>;

bool mentions(const std::string& text, Names words) {
    return std::ranges::any_of(words, [&](const char* word) { return strcasestr(text.c_str(), word) != nullptr; });
}

bool isDuplex(const std::string& source) {
    return mentions(source, {"duplex"});
}

bool isFeeder(const std::string& source) {
    return mentions(source, {"adf", "feeder", "duplex"}) && ! mentions(source, {"card"});
}

// Returns the text that was chosen.
std::string chooseMentioning(const LwSaneOption& option, Names words) {
    for (const char* word : words) {
        for (const std::string& choice : option.choices()) {
            if (mentions(choice, {word}) && option.set(choice))
                return choice;
        }
    }
    return {};
}

bool switchOnAny(SANE_Handle handle, Names names) {
    return std::ranges::any_of(names, [&](const char* name) { return LwSaneOption(handle, name).set(SANE_TRUE); });
}

// Some drivers make the second face an option of its own rather than a source.
bool switchOnDuplex(SANE_Handle handle) {
    return switchOnAny(handle, {"duplex"}) || ! chooseMentioning({handle, "adf-mode"}, {"duplex"}).empty() ||
           ! chooseMentioning({handle, "ScanMode"}, {"duplex"}).empty();
}

LwScanSetup setUpFeeder(SANE_Handle handle, const LwScanWishes& wishes) {
    const LwSaneOption option(handle, "source");
    if (const std::string feeder = lwChooseFeeder(option.choices(), wishes.duplex); wishes.feeder && ! feeder.empty())
        option.set(feeder);
    const std::string source = LwSaneOption(handle, "source").text();
    const bool duplex =
        isDuplex(source) || (wishes.duplex && (isFeeder(source) || source.empty()) && switchOnDuplex(handle));
    return {.feeder = isFeeder(source) || duplex, .duplex = duplex};
}

void setArea(SANE_Handle handle, const PaperSize& size) {
    const std::pair<const char*, double> values[] = {
        {"page-width", size.widthMm}, {"page-height", size.heightMm}, {"tl-x", 0}, {"tl-y", 0},
        {"br-x", size.widthMm},       {"br-y", size.heightMm}};
    for (const auto& [name, millimetres] : values)
        LwSaneOption(handle, name).set(millimetres);
}

void setUpPage(SANE_Handle handle, const LwScanWishes& wishes) {
    if (wishes.deskew)
        switchOnAny(handle, {"adf-skew", "AutoDeskew", "deskew", "swdeskew"});
    const bool crops = wishes.crop && switchOnAny(handle, {"adf-crp", "AutoDocumentSize", "autocrop", "swcrop"});
    const auto* known = std::ranges::find(kPaperSizes, wishes.paperSize, &PaperSize::twainSize);
    if (known != std::end(kPaperSizes))
        setArea(handle, *known);
    else if (crops)  // the driver's own area may be smaller than the sheet
        setArea(handle, kLargestArea);
}

}  // namespace

std::string lwChooseFeeder(const std::vector<std::string>& sources, bool duplex) {
    const auto merit = [&](const std::string& source) {
        return std::tuple(isFeeder(source), isDuplex(source) == duplex, ! mentions(source, {"back"}));
    };
    const auto best = std::ranges::max_element(sources, {}, merit);
    return best != sources.end() && isFeeder(*best) ? *best : "";
}

// The source comes first, because it changes which modes, resolutions and areas there are.
LwScanSetup lwSetUpSaneDevice(SANE_Handle handle, const LwScanWishes& wishes) {
    LwScanSetup setup = setUpFeeder(handle, wishes);
    if (wishes.color)
        chooseMentioning({handle, "mode"}, {"color", "colour"});
    LwSaneOption(handle, "depth").set(8);
    for (const char* name : {"resolution", "x-resolution", "y-resolution"}) {
        if (wishes.dpi > 0 && LwSaneOption(handle, name).set(wishes.dpi))
            setup.dpi = LwSaneOption(handle, name).number();
    }
    setUpPage(handle, wishes);
    return setup;
}
