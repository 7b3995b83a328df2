// Where the ten locating marks stand on a page. They are not symmetric, which tells the top from the bottom.
#pragma once

#include <optional>
#include <vector>

#include "paper/discern_params.h"
#include "paper/paper_info.h"

// The page whose corner marks are the corners of `frame`, if enough of `marks` stand where they should.
// `area` is the part of the scan that was searched.
std::optional<QvPageLocation> qvMatchPageTemplate(const cv::RotatedRect& frame, cv::Size area,
                                                  const std::vector<QvPageMark>& marks, const QvDiscernParams& params);
