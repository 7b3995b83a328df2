#include "platform/percent_encoding.h"

#include <charconv>

namespace {

bool isLetterOrDigit(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool readEscape(std::string_view text, unsigned char& byte) {
    if (text.size() < 3 || text[0] != '%')
        return false;
    const char* end = text.data() + 3;
    return std::from_chars(text.data() + 1, end, byte, 16).ptr == end;
}

}  // namespace

std::string lwPercentEncode(std::string_view bytes, std::string_view kept) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes) {
        if (isLetterOrDigit(byte) || kept.find(byte) != std::string_view::npos)
            text += byte;
        else
            text += {'%', kDigits[byte >> 4 & 0xF], kDigits[byte & 0xF]};
    }
    return text;
}

std::string lwPercentDecode(std::string_view text) {
    std::string bytes;
    while (! text.empty()) {
        unsigned char byte = 0;
        const bool escaped = readEscape(text, byte);
        bytes += escaped ? static_cast<char>(byte) : text[0];
        text.remove_prefix(escaped ? 3 : 1);
    }
    return bytes;
}
