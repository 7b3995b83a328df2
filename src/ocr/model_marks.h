// A model paper that is a pupil's sheet carries that pupil's pencil in the options filled in, which no other sheet
// shares: neither the check of a sheet's print nor the page fit may take it for the form's.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/image_helpers.h"
#include "paper/paper_info.h"

// Pixels of the joined page image, 100 to the inch.
constexpr int kQvPencilInset = 2;          // inside an option's rectangle by this much the pencil goes
constexpr int kQvMarginAroundOptions = 6;  // of paper and print around a question's options

// The paper's white, as a rank among the grey levels of a part of a page.
int qvPaperWhite(const LwcvHistogram& counts, std::size_t total);

// A question's options with the paper and print around them.
cv::Rect qvAroundOptions(const std::vector<cv::Rect>& options);

// Of `options`, one question's places on the page image `page`, whether each is filled in.
std::vector<bool> qvFilledInOptions(const cv::Mat& page, const std::vector<cv::Rect>& options);

// A question's options on the model's page that holds them, as places on that page.
struct QvOptionsOnPage {
    int page = -1;
    std::vector<cv::Rect> options;
};

// None where the options lie on no page of the model's.
std::optional<QvOptionsOnPage> qvOptionsOnModelPage(const std::vector<cv::Rect>& options, const QvPaperInfo& model);

// The options of the model's choice questions that are filled in, by page, as places on that page: none on a blank
// form. Made once for each placing of the model's options, and kept with its pages.
std::shared_ptr<const QvFilledOptionsByPage> qvModelFilledOptions(const QvPaperInfo& model);

// The areas of the model's questions that a pupil writes in, within their frames, by page, as places on that page,
// where the model is a pupil's sheet, as some option filled in on it shows; none on a blank form. The pupil's working
// and the marker's strokes in them are no more the form's print than the marks are.
QvFilledOptionsByPage qvModelWrittenAreas(const QvPaperInfo& model);
