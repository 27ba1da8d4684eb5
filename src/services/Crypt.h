#pragma once
// The save file's cipher: AES-128-CBC with a fixed IV, zero padding, and the result as standard Base64.
// The key and IV are the settings "SaveKey" and "SaveIV" (16 characters each, used as their bytes); every
// build that must read the same save files keeps them unchanged.
#include <optional>
#include <string>
#include <string_view>

class Crypt {
public:
    // The key and IV texts, from the settings file; their UTF-8 bytes are the cipher's key and IV.
    static std::string AesKey();
    static std::string AesIV();

    // Zero-pads `text` to whole blocks (none added when it already is) and enciphers it. nullopt when the
    // key or IV setting is missing or not 16 bytes.
    static std::optional<std::string> Encrypt(std::string_view text);
    // Deciphers the Base64 text. The padding stays: the result is the plaintext followed by 0 to 15 NULs.
    // nullopt for bad Base64, a length that is not whole blocks, or an unusable key.
    static std::optional<std::string> Decrypt(std::string_view cryptText);

    // Standard alphabet, "=" padding, no line breaks.
    static std::string Base64Encode(std::string_view bytes);
    // Accepts only what Base64Encode writes: no white space, correct padding, unused bits zero.
    static std::optional<std::string> Base64Decode(std::string_view text);
};
