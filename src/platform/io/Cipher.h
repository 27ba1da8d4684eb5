#pragma once
// AES-128 in CBC mode over whole blocks. Padding is the caller's business, so both directions take and
// give data that is a whole number of 16-byte blocks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class Cipher {
public:
    static constexpr std::size_t BlockSize = 16;
    static constexpr std::size_t KeySize = 16;

    // nullopt when the key or IV is not 16 bytes, the data is not whole blocks, or the library fails.
    static std::optional<std::string> Aes128CbcEncrypt(std::string_view key, std::string_view iv,
                                                       std::string_view data);
    static std::optional<std::string> Aes128CbcDecrypt(std::string_view key, std::string_view iv,
                                                       std::string_view data);
};
