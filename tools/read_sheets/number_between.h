// A number from the command line, which must be all of the text and lie in the range.
#pragma once

#include <charconv>
#include <stdexcept>
#include <string>

template <typename Number>
Number numberBetween(Number low, Number high, const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || *end != '\0' || ! (low <= value && value <= high))
        throw std::invalid_argument("\"" + text + "\" is not a number that fits here");
    return value;
}
