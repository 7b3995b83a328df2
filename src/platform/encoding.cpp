#include "platform/encoding.h"

#include <iconv.h>

#include <cstdint>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr wchar_t kLastCharacter = 0x10FFFF;
constexpr wchar_t kHighSurrogates = 0xD800;
constexpr wchar_t kLowSurrogates = 0xDC00;
constexpr wchar_t kSurrogatesEnd = 0xE000;

// A path's stray byte travels as a lone low surrogate, which no real text holds.
constexpr wchar_t kStrayByteBase = kLowSurrogates;

bool isCharacter(wchar_t value) {
    return value >= 0 && value <= kLastCharacter && (value < kHighSurrogates || value >= kSurrogatesEnd);
}

// Reads the character at the front; 0 when the bytes there are none.
std::size_t decodeUtf8(std::string_view bytes, wchar_t& character) {
    constexpr wchar_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    character = length == 1 ? lead : lead & (0x7F >> length);
    for (const char next : bytes.substr(1, length - 1)) {
        if ((next & 0xC0) != 0x80)
            return 0;
        character = character << 6 | (next & 0x3F);
    }
    return character >= kSmallestOfLength[length] && isCharacter(character) ? length : 0;
}

template <typename Substitute>
std::wstring fromUtf8(std::string_view bytes, Substitute substitute) {
    std::wstring text;
    text.reserve(bytes.size());
    while (! bytes.empty()) {
        wchar_t character = 0;
        const std::size_t length = decodeUtf8(bytes, character);
        text += length ? character : substitute(static_cast<unsigned char>(bytes[0]));
        bytes.remove_prefix(length ? length : 1);
    }
    return text;
}

void appendUtf8(std::string& bytes, wchar_t value) {
    constexpr int kLeadOfTail[] = {0x00, 0xC0, 0xE0, 0xF0};
    const wchar_t character = isCharacter(value) ? value : kReplacement;
    const int tail = character < 0x80 ? 0 : character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    bytes += static_cast<char>(kLeadOfTail[tail] | character >> 6 * tail);
    for (int shift = 6 * (tail - 1); shift >= 0; shift -= 6)
        bytes += static_cast<char>(0x80 | (character >> shift & 0x3F));
}

std::string transcode(std::string_view input, const char* from, const char* to, std::string_view substitute) {
    constexpr std::size_t kMaxGrowth = 4;
    iconv_t converter = iconv_open(to, from);
    if (reinterpret_cast<std::intptr_t>(converter) == -1)
        return {};
    std::string output(input.size() * kMaxGrowth, '\0');
    char* in = const_cast<char*>(input.data());
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        const std::size_t written = substitute.copy(out, outLeft);
        out += written;
        outLeft -= written;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return output;
}

}  // namespace

std::wstring lwToWstring(std::string_view bytes, LwCodePage codePage) {
    if (codePage == LwCodePage::Ansi)
        return lwUtf8ToWstring(transcode(bytes, "GB18030", "UTF-8", "\uFFFD"));
    return fromUtf8(bytes, [](unsigned char) { return kReplacement; });
}

std::string lwToString(std::wstring_view text, LwCodePage codePage) {
    std::string bytes;
    for (const wchar_t character : text)
        appendUtf8(bytes, character);
    return codePage == LwCodePage::Ansi ? transcode(bytes, "UTF-8", "GB18030", "?") : bytes;
}

std::string lwWstringToUtf8(std::wstring_view text) {
    return lwToString(text, LwCodePage::Utf8);
}

std::wstring lwUtf8ToWstring(std::string_view bytes) {
    return lwToWstring(bytes, LwCodePage::Utf8);
}

std::string lwWstringToAnsi(std::wstring_view text) {
    return lwToString(text, LwCodePage::Ansi);
}

std::wstring lwAnsiToWstring(std::string_view bytes) {
    return lwToWstring(bytes, LwCodePage::Ansi);
}

bool lwIsUtf8(std::string_view bytes) {
    return lwWstringToUtf8(lwUtf8ToWstring(bytes)) == bytes;
}

std::string lwWstringToUtf16Le(std::wstring_view text) {
    constexpr wchar_t kFirstPair = 0x10000;
    std::string bytes;
    bytes.reserve(2 * text.size());
    const auto append = [&](int unit) { bytes += {static_cast<char>(unit), static_cast<char>(unit >> 8)}; };
    for (const wchar_t character : text) {
        if (! isCharacter(character)) {
            append(kReplacement);
        } else if (character < kFirstPair) {
            append(character);
        } else {
            append(kHighSurrogates + ((character - kFirstPair) >> 10));
            append(kLowSurrogates + (character & 0x3FF));
        }
    }
    return bytes;
}

std::string lwNativePath(std::wstring_view path) {
    std::string bytes;
    for (const wchar_t character : path) {
        if (character >= kStrayByteBase + 0x80 && character <= kStrayByteBase + 0xFF)
            bytes += static_cast<char>(character - kStrayByteBase);
        else
            appendUtf8(bytes, character);
    }
    return bytes;
}

std::wstring lwFromNativePath(std::string_view bytes) {
    return fromUtf8(bytes, [](unsigned char stray) { return static_cast<wchar_t>(kStrayByteBase + stray); });
}
