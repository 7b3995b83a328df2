// Checks against programming errors. They stay active in the delivered programs: a failed one writes a report to
// the log, tells the operator and ends the process.
#pragma once

#include <string_view>

[[noreturn]] void qvAssertFailed(std::wstring_view expression, std::wstring_view sourceFile, int line);
[[noreturn]] void qvAssertFailedInFunction(std::wstring_view expression, std::wstring_view sourceFile,
                                           std::string_view function, int line);

// The second macro makes the text, so that the report shows the condition with its macros expanded.
#define QV_ASSERT(...) QV_ASSERT_EXPANDED(__VA_ARGS__)
#define QV_ASSERT_EXPANDED(...) ((__VA_ARGS__) ? void() : qvAssertFailed(L"" #__VA_ARGS__, L"" __FILE__, __LINE__))

// Fails with a wide text of the caller's, after logging the name of the function.
#define QV_FAIL_IN(function, text) qvAssertFailedInFunction(text, L"" __FILE__, function, __LINE__)
#define QV_FAIL(text) QV_FAIL_IN(__func__, text)
