// What can be told about an image file without decoding it.
#pragma once

#include <cstdint>
#include <span>

struct QvImageHeader {
    double pixels = 0;  // as the file claims; 0 when it is not JPEG, PNG, BMP or TIFF
    bool isJpeg = false;

    // Only for JPEG, whose decoder fills in what is missing with grey, which would read as blank answers.
    bool cutShort = false;

    // Only for JPEG: an Exif orientation other than upright, or Exif data too damaged to tell. Decoders that
    // honour it turn the image.
    bool mayBeTurned = false;

    // Only for PNG: one grey channel of at most 8 bits and no transparency, which a decoder asked for colour
    // merely copies into all three channels.
    bool isPlainGreyPng = false;
};

QvImageHeader qvInspectImage(std::span<const std::uint8_t> file);
