// What the tests of the direct decoders share: files made by OpenCV's encoders, the check that a decoded image is
// OpenCV's own, and the check that a decoder turns down what it leaves to OpenCV.
#pragma once

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using NamedFile = std::pair<const char*, Bytes>;

inline Bytes encodedAs(const char* extension, const cv::Mat& image, const std::vector<int>& options = {}) {
    Bytes bytes;
    cv::imencode(extension, image, bytes, options);
    return bytes;
}

// `decoded` is what OpenCV's decoder makes of `file` with `flags`, pixel for pixel, of `type`.
template <typename Label>
void expectOpenCvsPixels(const cv::Mat& decoded, const Bytes& file, int flags, int type, const Label& label) {
    const cv::Mat expected = cv::imdecode(file, flags);
    ASSERT_EQ(decoded.size(), expected.size()) << label;
    ASSERT_EQ(decoded.type(), type) << label;
    EXPECT_EQ(cv::norm(decoded, expected, cv::NORM_INF), 0) << label;
}

// A file turned down leaves no image behind, so that the caller asks OpenCV's decoder instead.
template <typename Decode>
void expectTurnedDown(std::span<const NamedFile> files, Decode decode) {
    for (const auto& [name, file] : files) {
        cv::Mat decoded(3, 3, CV_8UC1);
        EXPECT_FALSE(decode(file, decoded)) << name;
        EXPECT_TRUE(decoded.empty()) << name;
    }
}
