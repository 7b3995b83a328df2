// The parsers of outside input, each wrapped so that any bytes can be thrown at it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct FuzzTarget {
    const char* name;
    // A fault ends the process: through a sanitizer, an exception or a failed check.
    void (*run)(const std::string& input);
    // Sound inputs, which reach deeper than a search from nothing would.
    std::vector<std::string> (*seeds)();
};

extern const FuzzTarget kQrTarget, kBitmapTarget, kRepliesTarget, kBucketXmlTarget, kSettingsTarget;

inline constexpr std::array kFuzzTargets{&kQrTarget, &kBitmapTarget, &kRepliesTarget, &kBucketXmlTarget,
                                         &kSettingsTarget};

// A block of exactly that size, so that the address sanitizer sees a read of even one byte too many.
inline std::vector<std::uint8_t> bytesOf(std::string_view input) {
    return {input.begin(), input.end()};
}
