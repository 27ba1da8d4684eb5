// The save file's bytes, checked against an independent decoder and encoder (the openssl tool).
#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "services/Crypt.h"

namespace {
const std::string kDefaultJson = R"({"version":1,"bgmVolume":100,"seVolume":100,"highScore":0})";
// 17 bytes of header record, then the string record's tag and object id.
constexpr std::size_t kLengthOffset = 22;

using SaveFileFormat = SaveFixture;

TEST_F(SaveFileFormat, DefaultRecordIs112BytesThatOpensslDeciphersToTheJson) {
    ASSERT_EQ(kDefaultJson.size(), 58u);
    ASSERT_TRUE(Save().Save());
    std::string file = ReadFile(SavePath());
    ASSERT_EQ(file.size(), 112u);
    EXPECT_EQ(file.substr(0, kLengthOffset), HandMadeStream("").substr(0, kLengthOffset));
    ASSERT_EQ(static_cast<unsigned char>(file[kLengthOffset]), 88u);
    EXPECT_EQ(file.back(), '\x0B');

    std::string base64 = file.substr(kLengthOffset + 1, 88);
    EXPECT_EQ(base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    auto plain = OpensslAes("-d -a -A", base64);
    ASSERT_TRUE(plain.has_value()) << "openssl could not decipher the payload";
    EXPECT_EQ(*plain, kDefaultJson + std::string(6, '\0'));  // zero padding up to 64 bytes, kept
}

// Files made entirely outside the game: openssl enciphers the zero-padded JSON, the stream is put
// together by hand. The game must read every one of them.
struct ForeignCase {
    const char* name;
    std::string json;
    SaveDataObject expected;
};

TEST_F(SaveFileFormat, FilesMadeByOpensslLoad) {
    const ForeignCase cases[] = {
        {"non-default values",
         R"({"version":1,"bgmVolume":37,"seVolume":0,"highScore":98765})",
         {1, 37, 0, 98765}},
        // 64 bytes exactly: no padding block at all.
        {"whole blocks",
         R"({"version":1,"bgmVolume":100,"seVolume":100,"highScore":1234567})",
         {1, 100, 100, 1234567}},
        {"other version, volumes out of range kept",
         R"({"version":7,"bgmVolume":150,"seVolume":-5,"highScore":-3})",
         {7, 150, -5, -3}},
        {"missing keys take a new record's values", R"({"highScore":99})", {1, 100, 100, 99}},
        {"any key order, unknown keys ignored", R"({"seVolume":3,"extra":"x","bgmVolume":4})", {1, 4, 3, 0}},
        // 216 Base64 characters: the stored string's length takes two bytes.
        {"long text",
         R"({"version":1,"bgmVolume":5,"seVolume":6,"highScore":7,"note":")" + std::string(90, 'n') + "\"}",
         {1, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string padded = c.json + std::string((16 - c.json.size() % 16) % 16, '\0');
        auto base64 = OpensslAes("-e -a -A", padded);
        ASSERT_TRUE(base64.has_value());
        while (!base64->empty() && (base64->back() == '\n' || base64->back() == '\r')) base64->pop_back();
        WriteFile(SavePath(), HandMadeStream(*base64));

        SetRecord({1, 11, 22, 33});  // a missing key must not keep this
        ASSERT_TRUE(Save().Load());
        EXPECT_EQ(Save().Data(), c.expected);
    }
}

TEST_F(SaveFileFormat, JsonIsCompactInDeclaredOrder) {
    EXPECT_EQ(SaveDataObject{}.ToJson(), kDefaultJson);
    EXPECT_EQ((SaveDataObject{-1, 0, 5, 2147483647}.ToJson()),
              R"({"version":-1,"bgmVolume":0,"seVolume":5,"highScore":2147483647})");
}

// The string's length is base-128, low group first.
TEST_F(SaveFileFormat, StringLengthPrefix) {
    const struct {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string(1, '\x00')}, {88, "\x58"},        {127, "\x7F"},           {128, "\x80\x01"},
        {300, "\xAC\x02"},           {16383, "\xFF\x7F"}, {16384, "\x80\x80\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        std::string stream = SaveData::WriteStringStream(text);
        EXPECT_EQ(stream.size(), kLengthOffset + c.prefix.size() + c.length + 1);
        EXPECT_EQ(stream.substr(kLengthOffset, c.prefix.size()), c.prefix);
        EXPECT_EQ(SaveData::ReadStringStream(stream), text);
    }
}

// Zero padding to whole blocks, none for text that already is; Decrypt keeps the padding.
TEST_F(SaveFileFormat, CipherPadsWithZerosToWholeBlocks) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 58u, 64u}) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        auto crypt = Crypt::Encrypt(text);
        ASSERT_TRUE(crypt.has_value());
        std::size_t blocks = (n + 15) / 16;
        EXPECT_EQ(Crypt::Base64Decode(*crypt)->size(), blocks * 16);
        EXPECT_EQ(Crypt::Decrypt(*crypt), text + std::string(blocks * 16 - n, '\0'));
        if (n > 0) {
            std::string padded = text + std::string(blocks * 16 - n, '\0');
            EXPECT_EQ(Crypt::Base64Decode(*crypt), OpensslAes("-e", padded));
        }
    }
}

TEST_F(SaveFileFormat, Base64IsStandardAndStrict) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Crypt::Base64Encode(plain), encoded);
        EXPECT_EQ(Crypt::Base64Decode(encoded), plain);
    }
    // Only the form the encoder writes: anything else is a damaged file.
    for (const char* bad : {"Zg", "Zg=", "Zh==", "Zm9=", "Z===", "====", "Zg=a", "Zm9v\n", "Zm 9v",
                            "Zm9v====", "Zm-v", "Zm_v"}) {
        EXPECT_FALSE(Crypt::Base64Decode(bad).has_value()) << bad;
    }
}

TEST_F(SaveFileFormat, NoUsableKeyMeansNoCipher) {
    for (const char* key : {"", "Qm7tLx2ZpR9wKs4", "Qm7tLx2ZpR9wKs4VX"}) {
        Settings::Set("SaveKey", key);
        EXPECT_FALSE(Crypt::Encrypt("text").has_value()) << key;
        EXPECT_FALSE(Crypt::Decrypt("AAAAAAAAAAAAAAAAAAAAAA==").has_value()) << key;
    }
}
}  // namespace
