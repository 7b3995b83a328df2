#include "platform/digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

const unsigned char* unsignedBytes(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

std::string digest(const EVP_MD* algorithm, std::string_view bytes) {
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), result, &length, algorithm, nullptr);
    return {result, result + length};
}

}  // namespace

std::string lwSha256(std::string_view bytes) {
    return digest(EVP_sha256(), bytes);
}

std::string lwMd5(std::string_view bytes) {
    return digest(EVP_md5(), bytes);
}

std::string lwHmacSha256(std::string_view key, std::string_view bytes) {
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), unsignedBytes(bytes), bytes.size(), result, &length);
    return {result, result + length};
}

std::string lwHex(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes)
        text += {kDigits[byte >> 4], kDigits[byte & 0xF]};
    return text;
}

std::string lwBase64(std::string_view bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), unsignedBytes(bytes),
                    static_cast<int>(bytes.size()));
    return text;
}
