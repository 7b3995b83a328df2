// Setting a question's answer, type and scores so that they stay consistent with one another.
#pragma once

#include <string>

#include "paper/paper_info.h"

// Subjective areas and score boxes, as against what the sheet itself answers.
bool qvIsMarkedByHand(QV_QUESTION_TYPE type);

// Keeps the text's letters, as sorted capitals. Their number decides between single and multiple choice.
void qvEditAnswer(QvQuestionInfo& question, const std::wstring& text);

// Only a choice question changes, and only to the other choice type.
void qvEditType(QvQuestionInfo& question, const std::wstring& text);

// The partial score never exceeds the full one: whichever was not edited gives way.
void qvEditFullScore(QvQuestionInfo& question, const std::wstring& text);
void qvEditHalfPoint(QvQuestionInfo& question, const std::wstring& text);

// For the ordinals `first` to `last`: a choice type sets the score and type of the choice questions among them,
// any other type the score of the rest.
void qvSetQuestionScores(QvPaperInfo& paper, int first, int last, QV_QUESTION_TYPE type, double score);

// What a pupil filled in is no answer key; only the teacher's sheet, numbered all nines, gives one.
void qvKeepOnlyTeacherAnswers(QvPaperInfo& paper);
