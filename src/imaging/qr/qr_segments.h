// The payload of a QR symbol, from its corrected data codewords.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Reads numeric, alphanumeric, byte, kanji (to Shift JIS) and Chinese-character (to GB 2312) segments.
// Stops at the terminator, at any other mode and at a segment that is empty or cut short.
std::vector<char> lwqrParseSegments(std::span<const uint8_t> codewords, int version);
