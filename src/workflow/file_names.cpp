#include "workflow/file_names.h"

#include <algorithm>

#include "foundation/format.h"
#include "foundation/paths.h"

std::wstring qvPlainFileName(std::wstring name) {
    std::ranges::replace_if(
        name, [](wchar_t each) { return each == L'/' || each == L'\\' || each < L' '; }, L'_');
    return name.find_first_not_of(L'.') == std::wstring::npos ? L"_" + name : name;
}

std::wstring qvUnusedPath(const std::wstring& folder, const std::wstring& name,
                          const std::function<bool(const std::wstring&)>& isTaken) {
    std::wstring path = folder + name;
    for (int number = 2; isTaken(path); ++number)
        path = folder + qvFormatWstring(L"%s_%d%s", lwFileStem(name), number, lwFileExtension(name));
    return path;
}
