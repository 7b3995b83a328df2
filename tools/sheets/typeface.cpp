#include "sheets/typeface.h"

#include <ft2build.h>
#include <opencv2/core.hpp>

#include <stdexcept>
#include FT_FREETYPE_H

namespace sheets {
namespace {

constexpr int kSimplifiedChineseFace = 2;
constexpr double kUnitsPerPixel = 64;
constexpr double kLineHeight = 1.4;            // ems
constexpr double kBaselineBelowMiddle = 0.37;  // ems; centres both digits and Chinese characters

FT_Library openLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("cannot start FreeType");
    return library;
}

void addGlyph(cv::Mat1b& line, const FT_GlyphSlotRec& glyph, cv::Point pen) {
    const FT_Bitmap& bitmap = glyph.bitmap;
    const cv::Rect place(pen.x + glyph.bitmap_left, pen.y - glyph.bitmap_top, static_cast<int>(bitmap.width),
                         static_cast<int>(bitmap.rows));
    const cv::Rect visible = place & cv::Rect({}, line.size());
    if (visible.empty())
        return;
    const cv::Mat coverage(place.size(), CV_8UC1, bitmap.buffer, bitmap.pitch);
    cv::add(line(visible), coverage(visible - place.tl()), line(visible));
}

}  // namespace

Typeface::Typeface(const std::filesystem::path& collection) : library_(openLibrary(), FT_Done_FreeType) {
    if (FT_New_Face(library_.get(), collection.c_str(), kSimplifiedChineseFace, &face_) != 0)
        throw std::runtime_error("cannot open the font " + collection.string());
}

cv::Mat1b Typeface::render(std::wstring_view text, double size) {
    FT_Set_Char_Size(face_, 0, cvRound(size * kUnitsPerPixel), 0, 0);
    cv::Mat1b line(cvRound(size * kLineHeight), cvCeil(size * static_cast<double>(text.size() + 1)), uchar{0});
    const int baseline = cvRound(line.rows / 2.0 + size * kBaselineBelowMiddle);
    double pen = 0;
    for (const wchar_t character : text) {
        if (FT_Load_Char(face_, character, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            continue;
        addGlyph(line, *face_->glyph, {cvRound(pen), baseline});
        pen += static_cast<double>(face_->glyph->advance.x) / kUnitsPerPixel;
    }
    return line.colRange(0, std::min(cvCeil(pen), line.cols));
}

}  // namespace sheets
