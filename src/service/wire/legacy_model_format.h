// The form in which the service's older interface takes a model paper. It follows every stored page-info document.
#pragma once

#include "paper/paper_info.h"
#include "service/exam_info.h"
#include "service/wire/request.h"

QvRequest qvLegacyModelRequest(const QvStation& station, const QvExamInfo& exam, const QvPaperInfo& paper,
                               const std::string& imageUrl);
