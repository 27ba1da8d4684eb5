#include "platform/io/Cipher.h"

// The block cipher itself, not EVP: EVP fetches its ciphers through OpenSSL's provider machinery, whose
// start-up alone takes some 2 MB of a headless run's memory for one 16-byte key.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>

namespace {
std::optional<std::string> Run(bool encrypt, std::string_view key, std::string_view iv,
                               std::string_view data) {
    if (key.size() != Cipher::KeySize || iv.size() != Cipher::BlockSize) return std::nullopt;
    if (data.size() % Cipher::BlockSize != 0) return std::nullopt;
    if (data.empty()) return std::string();

    AES_KEY schedule;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const int made =
        encrypt ? AES_set_encrypt_key(k, 128, &schedule) : AES_set_decrypt_key(k, 128, &schedule);
    if (made != 0) return std::nullopt;
    unsigned char chain[Cipher::BlockSize];
    std::copy(iv.begin(), iv.end(), chain);
    // Whole blocks in, whole blocks out: the zero padding is added and kept by the caller.
    std::string out(data.size(), '\0');
    AES_cbc_encrypt(reinterpret_cast<const unsigned char*>(data.data()),
                    reinterpret_cast<unsigned char*>(out.data()), data.size(), &schedule, chain,
                    encrypt ? AES_ENCRYPT : AES_DECRYPT);
    OPENSSL_cleanse(&schedule, sizeof schedule);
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
