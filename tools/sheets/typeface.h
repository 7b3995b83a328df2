// Lines of text as ink coverage, through FreeType.
#pragma once

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <memory>
#include <string_view>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace sheets {

class Typeface {
public:
    // Opens the simplified Chinese face of a Noto CJK collection.
    explicit Typeface(const std::filesystem::path& collection);

    // `size` is the em in pixels. The line is centred vertically in the picture.
    cv::Mat1b render(std::wstring_view text, double size);

private:
    std::unique_ptr<FT_LibraryRec_, int (*)(FT_LibraryRec_*)> library_;
    FT_FaceRec_* face_ = nullptr;  // owned by the library
};

}  // namespace sheets
