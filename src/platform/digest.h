// Hashes and the texts they are written in. Digests are raw bytes.
#pragma once

#include <string>
#include <string_view>

std::string lwSha256(std::string_view bytes);
std::string lwMd5(std::string_view bytes);
std::string lwHmacSha256(std::string_view key, std::string_view bytes);

std::string lwHex(std::string_view bytes);  // lower case
std::string lwBase64(std::string_view bytes);
