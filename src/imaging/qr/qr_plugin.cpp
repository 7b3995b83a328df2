#include "imaging/qr/qr_plugin.h"

#include <memory>

#include "foundation/mutex.h"
#include "foundation/text.h"
#include "imaging/qr/qr_geometry.h"
#include "platform/shared_library.h"
#include "platform/system.h"

namespace {

class Plugin {
public:
    explicit Plugin(const std::string& path) : library_(path) {}

    bool resolveExports() {
        return library_.resolve("DecodeGrayScaleArray", decode_) && library_.resolve("FreeAllocateMemory", release_) &&
               library_.resolve("GetDecodeDataString", text_) && library_.resolve("GetDecodeVersion", version_) &&
               library_.resolve("GetDecodeLevel", level_) && library_.resolve("GetDecodeMaskingNo", mask_) &&
               library_.resolve("GetSymbolePosition", position_);
    }

    // The library keeps one result set for the whole process, from the decode until the release.
    void decode(std::vector<PsyQrDcdResult>& results, const cv::Mat& gapless) {
        const LwMutexLocker locker(mutex_);
        const int count = decode_(gapless.data, gapless.cols, gapless.rows);
        for (int i = 0; i < count; ++i)
            results.push_back(resultAt(i));
        release_();
    }

private:
    PsyQrDcdResult resultAt(int index) const {
        std::array<int32_t, 8> xy{};
        position_(index, xy.data());
        const LwqrQuad corners = {{{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}}};
        // A library may answer with a null pointer for the text, which is taken as no text.
        const char* text = text_(index);
        return {text != nullptr ? text : "", corners, level_(index), version_(index), mask_(index)};
    }

    LwSharedLibrary library_;
    LwMutexRecursive mutex_;
    int (*decode_)(const uint8_t* pixels, int width, int height) = nullptr;
    void (*release_)() = nullptr;
    const char* (*text_)(int index) = nullptr;
    int (*version_)(int index) = nullptr;
    int (*level_)(int index) = nullptr;
    int (*mask_)(int index) = nullptr;
    void (*position_)(int index, int32_t* points) = nullptr;
};

std::unique_ptr<Plugin> open(const std::string& path) {
    auto plugin = std::make_unique<Plugin>(path);
    return plugin->resolveExports() ? std::move(plugin) : nullptr;
}

// Bound on first use, which no program has to remember and which cannot come too early.
std::unique_ptr<Plugin>& boundPlugin() {
    static std::unique_ptr<Plugin> plugin = open(lwWstringToUtf8(qvGetModuleFolder()) + "libqrscrn.so");
    return plugin;
}

}  // namespace

bool psyQrDcdLoad(const std::string& path) {
    boundPlugin() = open(path);
    return boundPlugin() != nullptr;
}

bool psyQrDcdDecode(std::vector<PsyQrDcdResult>& results, const cv::Mat& img) {
    results.clear();
    if (! boundPlugin())
        return false;
    const cv::Mat gray = lwqrToGray(img);
    boundPlugin()->decode(results, gray.isContinuous() ? gray : gray.clone());
    return true;
}
