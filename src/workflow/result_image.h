// The picture of a sheet that goes into the bucket, and the name it goes under.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

#include "platform/files.h"

// In the format that the extension names. False unless the whole file was written.
bool qvWriteImage(const std::wstring& path, const cv::Mat& image, LwSync sync = LwSync::ToDisk);

// "001.png" gives "001_" + twelve digits of the file's SHA-256, since the folders of two classes may well
// hold the same file names. Nothing when the file cannot be read.
std::optional<std::wstring> qvSheetStem(const std::wstring& imagePath);
