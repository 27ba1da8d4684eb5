#include "platform/io/Cipher.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>

namespace {
std::optional<std::string> Run(bool encrypt, std::string_view key, std::string_view iv,
                               std::string_view data) {
    if (key.size() != Cipher::KeySize || iv.size() != Cipher::BlockSize) return std::nullopt;
    if (data.size() % Cipher::BlockSize != 0) return std::nullopt;
    if (data.size() > static_cast<std::size_t>(INT32_MAX) - Cipher::BlockSize) return std::nullopt;
    if (data.empty()) return std::string();

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Whole blocks in, whole blocks out: the zero padding is added and kept by the caller.
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return std::nullopt;

    std::string out(data.size() + Cipher::BlockSize, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(len + tail));
    return out;
}
}  // namespace

std::optional<std::string> Cipher::Aes128CbcEncrypt(std::string_view key, std::string_view iv,
                                                    std::string_view data) {
    return Run(true, key, iv, data);
}

std::optional<std::string> Cipher::Aes128CbcDecrypt(std::string_view key, std::string_view iv,
                                                    std::string_view data) {
    return Run(false, key, iv, data);
}
