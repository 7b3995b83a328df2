#include "foundation/paths.h"

namespace {

template <typename Char>
std::size_t nameStart(std::basic_string_view<Char> path) {
    constexpr Char kSeparators[] = {'/', '\\', '\0'};
    return path.find_last_of(kSeparators) + 1;
}

}  // namespace

std::string lwFileName(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

std::wstring lwFileName(std::wstring_view path) {
    return std::wstring(path.substr(nameStart(path)));
}

std::string lwDirName(std::string_view path) {
    return std::string(path.substr(0, nameStart(path)));
}

std::wstring lwDirName(std::wstring_view path) {
    return std::wstring(path.substr(0, nameStart(path)));
}

std::wstring lwFileStem(std::wstring_view path) {
    const std::wstring name = lwFileName(path);
    return name.substr(0, name.rfind(L'.'));
}

std::wstring lwFileExtension(std::wstring_view path) {
    return lwFileName(path).substr(lwFileStem(path).size());
}

std::string lwWithTrailingSlash(std::string path) {
    if (! path.ends_with('/'))
        path += '/';
    return path;
}

std::wstring lwWithTrailingBackslash(std::wstring path) {
    if (! path.ends_with(L'/'))
        path += L'/';
    return path;
}

std::wstring lwWithoutTrailingSlash(std::wstring path) {
    if (path.ends_with(L'/') || path.ends_with(L'\\'))
        path.pop_back();
    return path;
}
