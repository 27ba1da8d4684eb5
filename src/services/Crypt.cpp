/*
 * Turns save text into Base64 ciphertext and back. Encrypt pads, enciphers and then encodes;
 * Decrypt runs the reverse but leaves the padding on. Both fetch key and IV from the settings on
 * each call, and failures come back as nullopt.
 */
#include "services/Crypt.h"

#include <array>
#include <cstdint>

#include "platform/io/Cipher.h"
#include "platform/io/Settings.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time: each character's code leads to its 6-bit value, and -1
// marks characters outside it, "=" included.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kDecode = MakeDecodeTable();
}  // namespace

std::string Crypt::AesKey() { return Settings::Get("SaveKey"); }
std::string Crypt::AesIV() { return Settings::Get("SaveIV"); }

std::optional<std::string> Crypt::Encrypt(std::string_view text) {
    std::string padded(text);
    // A text of 20 bytes gets 12 NULs to reach 32; one of 32 stays as it is.
    if (std::size_t rest = padded.size() % Cipher::BlockSize; rest != 0)
        padded.append(Cipher::BlockSize - rest, '\0');
    auto cipher = Cipher::Aes128CbcEncrypt(AesKey(), AesIV(), padded);
    if (!cipher) return std::nullopt;
    return Base64Encode(*cipher);
}

std::optional<std::string> Crypt::Decrypt(std::string_view cryptText) {
    auto bytes = Base64Decode(cryptText);
    if (!bytes) return std::nullopt;
    return Cipher::Aes128CbcDecrypt(AesKey(), AesIV(), *bytes);
}

std::string Crypt::Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte becomes two characters and "==", two become three and "=".
    if (rest > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Crypt::Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts only at the end of the last group; an "=" elsewhere meets -1 in the table
        // and is refused.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = 0;
            if (k < 4 - pad) {
                // The cast matters where char is signed, as bytes above 127 would give a negative
                // index.
                d = kDecode[static_cast<unsigned char>(text[i + k])];
                if (d < 0) return std::nullopt;
            }
            v = v << 6 | static_cast<uint32_t>(d);
        }
        // Bits that no output byte uses must be zero, or two texts would decode to the same bytes.
        if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
        // "TQ==" gives v = 0x4D0000 and the single byte "M"; "TR==" leaves 0x1000 in the unused
        // bits and was refused above.
        out += static_cast<char>(v >> 16 & 0xFF);
        if (pad < 2) out += static_cast<char>(v >> 8 & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}
