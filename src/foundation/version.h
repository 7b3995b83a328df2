// The version as the log, the status bar and the marking service are told it.
#pragma once

inline constexpr wchar_t kQvVersion[] = L"3.0.9.7sd";
inline constexpr wchar_t kQvVersionNumber[] = L"3.0.9.7";
