// The notices that tell the service about the course of an upload.
#pragma once

#include <vector>

#include "service/wire/request.h"

QvRequest qvUploadStartRequest(const QvStation& station, const std::wstring& examCode);
QvRequest qvUploadFinishRequest(const QvStation& station, const std::wstring& examCode);

// Names the folder of the first URL and how many there are, not each sheet. There must be at least one.
QvRequest qvOcrErrorRequest(const QvStation& station, const std::wstring& examCode,
                            const std::vector<std::string>& urls);
QvRequest qvOcrErrorFetchedRequest(const QvStation& station, const std::string& recordId);
