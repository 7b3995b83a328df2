// Ed25519 signatures, as `openssl pkeyutl -sign -rawin` writes them.
#pragma once

#include <string_view>

// The key is the base64 of its raw 32 bytes; the signature is its raw 64. Anything malformed is not valid.
bool lwIsValidSignature(std::string_view bytes, std::string_view signature, std::string_view base64PublicKey);
