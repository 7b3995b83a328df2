#include "foundation/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// from_chars takes neither blanks nor a plus sign.
std::string_view fromSignOrDigit(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    return text.substr(text.starts_with('+') && ! text.starts_with("+-") ? 1 : 0);
}

template <typename Integer>
Integer leadingInteger(std::string_view text) {
    using Limits = std::numeric_limits<Integer>;
    text = fromSignOrDigit(text);
    Integer value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range)
        return text.starts_with('-') ? Limits::min() : Limits::max();
    return value;
}

}  // namespace

int lwLeadingInt(std::string_view text) {
    return leadingInteger<int>(text);
}

int lwLeadingInt(std::wstring_view text) {
    return lwLeadingInt(lwWstringToUtf8(text));
}

std::int64_t lwLeadingInt64(std::string_view text) {
    return leadingInteger<std::int64_t>(text);
}

double lwLeadingDouble(std::string_view text) {
    text = fromSignOrDigit(text);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::isfinite(value) ? value : 0;  // "nan" and "inf" are words, not scores
}

double lwLeadingDouble(std::wstring_view text) {
    return lwLeadingDouble(lwWstringToUtf8(text));
}

std::string lwUrlEncodeString(std::string_view text) {
    return lwPercentEncode(text, "*-._/");
}
