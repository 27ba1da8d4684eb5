#pragma once
// The few primitives the server needs from libcrypto: random bytes, SHA-256, HMAC-SHA256 and Base64 in
// both alphabets. Decoders are strict: anything but canonical input gives nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lbserver {

class Crypto {
public:
    static std::string RandomBytes(std::size_t count);
    static uint32_t RandomU32();
    static std::string Sha256(std::string_view data);
    static std::string HmacSha256(std::string_view key, std::string_view data);
    // Equal-time comparison, for signatures.
    static bool SameBytes(std::string_view a, std::string_view b);
    static std::string Hex(std::string_view bytes);
    static std::string Base64(std::string_view bytes);
    static std::optional<std::string> FromBase64(std::string_view text);
    static std::string Base64Url(std::string_view bytes);  // no padding
    static std::optional<std::string> FromBase64Url(std::string_view text);
};

}  // namespace lbserver
