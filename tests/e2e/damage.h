// What can befall a scan: on the paper, in the scanner and in the file.
#pragma once

#include <opencv2/core.hpp>

#include <string>

// The bytes of an image file, in any format that the program loads, with one or more kinds of damage.
std::string damagedFile(const cv::Mat& scan, cv::RNG& random);
