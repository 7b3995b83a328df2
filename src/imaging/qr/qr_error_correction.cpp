#include "imaging/qr/qr_error_correction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

constexpr int kFieldOrder = 255;  // non-zero elements of GF(256)
constexpr unsigned kFieldPolynomial = 0x11D;

constexpr unsigned kFormatGenerator = 0x537;
constexpr int kFormatDataBits = 5;
constexpr int kFormatParityBits = 10;
constexpr int kMaxFormatErrors = 3;

struct Field {
    std::array<uint8_t, 2 * size_t{kFieldOrder}> exp{};  // twice over, so that a sum of logarithms needs no reduction
    std::array<uint8_t, kFieldOrder + 1> log{};

    constexpr Field() {
        unsigned value = 1;
        for (int i = 0; i < kFieldOrder; ++i) {
            exp[i] = exp[i + kFieldOrder] = static_cast<uint8_t>(value);
            log[value] = static_cast<uint8_t>(i);
            value <<= 1;
            if (value > kFieldOrder)
                value ^= kFieldPolynomial;
        }
    }
};

constexpr Field kField;

uint8_t multiply(uint8_t a, uint8_t b) {
    return a != 0 && b != 0 ? kField.exp[kField.log[a] + kField.log[b]] : 0;
}

uint8_t inverse(uint8_t a) {
    return kField.exp[kFieldOrder - kField.log[a]];
}

using Polynomial = std::vector<uint8_t>;  // lowest degree first

uint8_t evaluate(const Polynomial& polynomial, uint8_t x) {
    uint8_t sum = 0;
    for (size_t i = polynomial.size(); i-- > 0;)
        sum = multiply(sum, x) ^ polynomial[i];
    return sum;
}

uint8_t productCoefficient(const Polynomial& a, const Polynomial& b, size_t degree) {
    uint8_t sum = 0;
    for (size_t i = 0; i <= degree && i < a.size(); ++i)
        sum ^= multiply(a[i], b[degree - i]);
    return sum;
}

Polynomial derivative(const Polynomial& polynomial) {
    Polynomial result(polynomial.size());
    for (size_t i = 1; i < polynomial.size(); i += 2)
        result[i - 1] = polynomial[i];
    return result;
}

Polynomial syndromesOf(std::span<const uint8_t> codeword, int npar) {
    const Polynomial received(codeword.rbegin(), codeword.rend());
    Polynomial syndromes(npar);
    for (int i = 0; i < npar; ++i)
        syndromes[i] = evaluate(received, kField.exp[i]);
    return syndromes;
}

// Berlekamp-Massey. The result has one coefficient more than there are errors.
Polynomial errorLocator(const Polynomial& syndromes) {
    Polynomial locator(syndromes.size() + 1);
    locator[0] = 1;
    Polynomial correction = locator;
    size_t errors = 0;
    for (size_t step = 0; step < syndromes.size(); ++step) {
        correction.insert(correction.begin(), 0);
        const uint8_t discrepancy = productCoefficient(locator, syndromes, step);
        if (discrepancy == 0)
            continue;
        const Polynomial previous = locator;
        for (size_t i = 0; i < locator.size(); ++i)
            locator[i] ^= multiply(discrepancy, correction[i]);
        if (2 * errors <= step) {
            errors = step + 1 - errors;
            correction = previous;
            for (uint8_t& coefficient : correction)
                coefficient = multiply(coefficient, inverse(discrepancy));
        }
    }
    locator.resize(errors + 1);
    return locator;
}

// Chien search. Positions count from the codeword's last byte.
std::vector<size_t> errorPositions(const Polynomial& locator, size_t length) {
    std::vector<size_t> positions;
    for (size_t position = 0; position < length; ++position) {
        if (evaluate(locator, inverse(kField.exp[position])) == 0)
            positions.push_back(position);
    }
    return positions;
}

// Forney's formula, for a generator whose first root is 1.
void repair(std::span<uint8_t> codeword, const Polynomial& syndromes, const Polynomial& locator,
            const std::vector<size_t>& positions) {
    Polynomial evaluator(syndromes.size());
    for (size_t degree = 0; degree < evaluator.size(); ++degree)
        evaluator[degree] = productCoefficient(locator, syndromes, degree);
    const Polynomial slope = derivative(locator);
    for (const size_t position : positions) {
        const uint8_t x = kField.exp[position];
        const uint8_t ratio = multiply(evaluate(evaluator, inverse(x)), inverse(evaluate(slope, inverse(x))));
        codeword[codeword.size() - 1 - position] ^= multiply(x, ratio);
    }
}

unsigned encodeFormat(unsigned data) {
    unsigned remainder = data;
    for (int i = 0; i < kFormatParityBits; ++i)
        remainder = (remainder << 1) ^ ((remainder >> (kFormatParityBits - 1)) * kFormatGenerator);
    return (data << kFormatParityBits) | remainder;
}

}  // namespace

int lwqrRsCorrect(std::span<uint8_t> codeword, int npar) {
    if (npar < 0 || npar > kFieldOrder || codeword.size() > kFieldOrder)
        return kLwqrBeyondRepair;
    const Polynomial syndromes = syndromesOf(codeword, npar);
    if (std::ranges::count(syndromes, 0) == npar)
        return 0;
    const Polynomial locator = errorLocator(syndromes);
    const size_t errors = locator.size() - 1;
    if (errors > syndromes.size() / 2)
        return kLwqrBeyondRepair;
    const std::vector<size_t> positions = errorPositions(locator, codeword.size());
    if (positions.size() < errors)
        return kLwqrBeyondRepair;
    repair(codeword, syndromes, locator, positions);
    return static_cast<int>(errors);
}

// There are only 32 format words, at least 7 bits apart, so comparing with each is the simplest exact decoder.
int lwqrBchCorrectFormat(unsigned& word) {
    for (unsigned data = 0; data < (1U << kFormatDataBits); ++data) {
        const unsigned valid = encodeFormat(data);
        const int errors = std::popcount(word ^ valid);
        if (errors <= kMaxFormatErrors) {
            word = valid;
            return errors;
        }
    }
    return kLwqrBeyondRepair;
}
