// The two error-correcting codes of a QR symbol. Both return the number of corrections, or kLwqrBeyondRepair.
#pragma once

#include <cstdint>
#include <span>

constexpr int kLwqrBeyondRepair = -1;

// Reed-Solomon over GF(256). The last `npar` of the codeword's (at most 255) bytes are its parity.
int lwqrRsCorrect(std::span<uint8_t> codeword, int npar);

// BCH(15,5), which protects the format information.
int lwqrBchCorrectFormat(unsigned& word);
