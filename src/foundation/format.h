// printf-style formatting that is type-safe and ignores the locale. "%s" takes any string of the format's own width.
// A literal format is checked against its arguments when the program is built. A format made at run time has to be
// marked with qvRuntimeFormat; when it does not fit its arguments, it comes out as it stands. Nothing here throws.
#pragma once

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

std::string qvFormatArguments(std::string_view format, fmt::printf_args arguments);
std::wstring qvFormatArguments(std::wstring_view format, fmt::wprintf_args arguments);

// What a placeholder takes: "%d" and "%c" an integer, "%f" a floating-point number, "%s" a string, "%p" a pointer.
enum class QvFormatKind { Integer, Floating, Text, Pointer, Other };

template <typename Char, typename Argument>
constexpr QvFormatKind qvFormatKindOf() {
    using Plain = std::remove_cvref_t<Argument>;
    if constexpr (std::is_convertible_v<const Plain&, std::basic_string_view<Char>>)
        return QvFormatKind::Text;
    else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>)
        return QvFormatKind::Integer;
    else if constexpr (std::is_floating_point_v<Plain>)
        return QvFormatKind::Floating;
    else if constexpr (std::is_pointer_v<Plain> || std::is_null_pointer_v<Plain>)
        return QvFormatKind::Pointer;
    else
        return QvFormatKind::Other;
}

// Of a conversion letter; Other for one that fmt does not take, such as "%n".
constexpr QvFormatKind qvFormatKindOfConversion(char32_t letter) {
    constexpr std::u32string_view kIntegers = U"diouxXc";
    constexpr std::u32string_view kFloatings = U"eEfFgGaA";
    if (kIntegers.find(letter) != std::u32string_view::npos)
        return QvFormatKind::Integer;
    if (kFloatings.find(letter) != std::u32string_view::npos)
        return QvFormatKind::Floating;
    if (letter == U's')
        return QvFormatKind::Text;
    return letter == U'p' ? QvFormatKind::Pointer : QvFormatKind::Other;
}

// Walks a format, placeholder by placeholder, taking the kinds of the arguments in turn. Flags, width, precision and
// length modifiers are those of C, and "*" as width or precision takes an integer; positions ("%1$d") are not taken.
template <typename Char>
class QvFormatCheck {
public:
    constexpr QvFormatCheck(std::basic_string_view<Char> format, std::span<const QvFormatKind> kinds)
        : format_(format), kinds_(kinds) {}

    // True when each placeholder has an argument of its kind and no argument is left over.
    constexpr bool fits() {
        while (skipToPlaceholder()) {
            skip(U"-+ #0");
            if (! skipNumber() || (skipped(U".") && ! skipNumber()))
                return false;
            skip(U"hlLzjt");
            if (at_ == format_.size() || ! take(qvFormatKindOfConversion(letterAt(at_++))))
                return false;
        }
        return next_ == kinds_.size();
    }

private:
    constexpr char32_t letterAt(std::size_t at) const { return static_cast<char32_t>(format_[at]); }

    // Leaves the position just after the '%' of the next placeholder; "%%" is none.
    constexpr bool skipToPlaceholder() {
        while (at_ < format_.size()) {
            if (! skipped(U"%"))
                ++at_;
            else if (! skipped(U"%"))
                return true;
        }
        return false;
    }

    constexpr void skip(std::u32string_view letters) {
        while (at_ < format_.size() && letters.find(letterAt(at_)) != std::u32string_view::npos)
            ++at_;
    }

    constexpr bool skipped(std::u32string_view letter) {
        const bool found = at_ < format_.size() && letterAt(at_) == letter[0];
        at_ += found ? 1 : 0;
        return found;
    }

    constexpr bool skipNumber() {
        if (skipped(U"*"))
            return take(QvFormatKind::Integer);
        skip(U"0123456789");
        return true;
    }

    constexpr bool take(QvFormatKind kind) {
        return kind != QvFormatKind::Other && next_ < kinds_.size() && kinds_[next_++] == kind;
    }

    std::basic_string_view<Char> format_;
    std::span<const QvFormatKind> kinds_;
    std::size_t at_ = 0;
    std::size_t next_ = 0;
};

template <typename Char, typename... Arguments>
constexpr bool qvFormatFits(std::basic_string_view<Char> format) {
    constexpr std::array<QvFormatKind, sizeof...(Arguments)> kKinds{qvFormatKindOf<Char, Arguments>()...};
    return QvFormatCheck<Char>(format, kKinds).fits();
}

template <typename Char>
struct QvRuntimeFormat {
    std::basic_string_view<Char> text;
};

inline QvRuntimeFormat<char> qvRuntimeFormat(std::string_view format) {
    return {format};
}

inline QvRuntimeFormat<wchar_t> qvRuntimeFormat(std::wstring_view format) {
    return {format};
}

// A literal is checked where it is written, since the constructor runs while the program is built.
template <typename Char, typename... Arguments>
class QvCheckedFormat {
public:
    template <typename Text>
    requires std::convertible_to<const Text&, std::basic_string_view<Char>>
    consteval QvCheckedFormat(const Text& format) : text_(format) {
        if (! qvFormatFits<Char, Arguments...>(text_))
            formatDoesNotFitItsArguments();
    }

    QvCheckedFormat(QvRuntimeFormat<Char> format) : text_(format.text) {}

    std::basic_string_view<Char> text() const { return text_; }

private:
    // Not constexpr, so that reaching it stops the build with its name in the message.
    static void formatDoesNotFitItsArguments();

    std::basic_string_view<Char> text_;
};

template <typename... Arguments>
using QvFormat = QvCheckedFormat<char, std::type_identity_t<Arguments>...>;
template <typename... Arguments>
using QvWformat = QvCheckedFormat<wchar_t, std::type_identity_t<Arguments>...>;

// Both cut their result at 4095 characters, so long texts are joined rather than formatted.
template <typename... Arguments>
std::string qvFormatString(QvFormat<Arguments...> format, const Arguments&... arguments) {
    return qvFormatArguments(format.text(), fmt::make_format_args<fmt::printf_context>(arguments...));
}

template <typename... Arguments>
std::wstring qvFormatWstring(QvWformat<Arguments...> format, const Arguments&... arguments) {
    return qvFormatArguments(format.text(), fmt::make_format_args<fmt::wprintf_context>(arguments...));
}
