// Conversions between the programs' wide texts and the byte texts of files and of the wire.
#pragma once

#include <string>
#include <string_view>

// "ANSI" is GB18030, the code page of INI files and QR payloads.
enum class LwCodePage { Utf8, Ansi };

// Bytes that are no character become U+FFFD, and so do wide values that are none.
std::wstring lwToWstring(std::string_view bytes, LwCodePage codePage);
std::string lwToString(std::wstring_view text, LwCodePage codePage);

std::string lwWstringToUtf8(std::wstring_view text);
std::wstring lwUtf8ToWstring(std::string_view bytes);
std::string lwWstringToAnsi(std::wstring_view text);
std::wstring lwAnsiToWstring(std::string_view bytes);

bool lwIsUtf8(std::string_view bytes);
std::string lwWstringToUtf16Le(std::wstring_view text);

// A path as the system wants it, and back. Unlike the UTF-8 pair these lose nothing, so a file whose name is not
// UTF-8 (one unpacked from an old archive, say) can still be opened.
std::string lwNativePath(std::wstring_view path);
std::wstring lwFromNativePath(std::string_view bytes);
