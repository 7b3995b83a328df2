// Texts made from the local time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

// Like "20240305-080709_123_1"; no two calls of one process give the same.
std::wstring qvUniqueName();

// Like "2024-03-05 08:07:09".
std::wstring qvMsToDateTimeText(std::int64_t ms);
