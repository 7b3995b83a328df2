#include "platform/signature.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kBase64KeyLength = 44;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

const unsigned char* unsignedBytes(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

Key publicKeyOf(std::string_view base64) {
    std::array<unsigned char, kBase64KeyLength> raw{};
    const bool decoded = base64.size() == kBase64KeyLength &&
                         EVP_DecodeBlock(raw.data(), unsignedBytes(base64), kBase64KeyLength) >= int{kKeyBytes};
    return {decoded ? EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), kKeyBytes) : nullptr,
            EVP_PKEY_free};
}

}  // namespace

bool lwIsValidSignature(std::string_view bytes, std::string_view signature, std::string_view base64PublicKey) {
    const Key key = publicKeyOf(base64PublicKey);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), unsignedBytes(signature), signature.size(), unsignedBytes(bytes),
                            bytes.size()) == 1;
}
