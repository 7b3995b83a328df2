// The picture of a sheet that goes into the bucket, and the name it goes under.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

// The file that `image` makes in the format that `extension` names, such as ".jpg". False where the encoder refuses it.
bool qvEncodeImage(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes);

// In the format that the extension names. False unless the whole file was written.
bool qvWriteImage(const std::wstring& path, const cv::Mat& image, LwSync sync = LwSync::ToDisk);

// "001.png" gives "001_" + twelve digits of the file's SHA-256, since the folders of two classes may well
// hold the same file names. Nothing when the file cannot be read.
std::optional<std::wstring> qvSheetStem(const std::wstring& imagePath);
