// The most that one answer sheet holds. A count that comes from outside is held against these before anything is
// sized by it.
#pragma once

#include <cstddef>

// Six A3 pages side by side make the widest joined page image.
inline constexpr std::size_t kQvMaxPages = 6;
// A dense page holds some 300 choice rows.
inline constexpr std::size_t kQvMaxQuestions = 2000;
// The rectangles of one question: a subjective answer may be split over columns and pages.
inline constexpr std::size_t kQvMaxQuestionAreas = 100;
// The options of a question, as many as the model-paper editor offers; also the cells of a filled number's column.
inline constexpr std::size_t kQvMaxOptions = 100;
// The digits of a student number, filled or handwritten.
inline constexpr std::size_t kQvMaxDigits = 32;
