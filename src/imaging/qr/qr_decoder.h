// From the sampled modules of one QR symbol (ISO/IEC 18004, model 2) to its payload.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/qr/qr_code.h"

// `modules` holds n x n bytes row by row, non-zero for dark. True when every block could be corrected;
// with failed blocks `code` is filled all the same, from whatever the damaged data says.
bool lwqrDecodeModules(LwqrCode& code, std::span<const uint8_t> modules, int n);
