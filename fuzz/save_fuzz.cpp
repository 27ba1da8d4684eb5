// libFuzzer target for the save file reader. Whatever the bytes, nothing may crash or hang, and anything
// accepted must come back unchanged through the writer.
//   configure with -DLB_FUZZ=ON (clang), build the save_fuzz target, then
//   ./save_fuzz -max_len=512
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/io/Settings.h"
#include "services/Crypt.h"
#include "services/SaveData.h"
#include "services/SaveDataObject.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A key of the fuzzer's own, so it runs the same with or without the game's settings file.
    static const bool keyed = [] {
        Settings::Set("SaveKey", "fuzz-key-0123456");
        Settings::Set("SaveIV", "fuzz-iv-01234567");
        return true;
    }();
    (void)keyed;
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    // The whole file.
    if (auto record = SaveData::Decode(in)) {
        auto file = SaveData::Encode(*record);
        Check(file.has_value());
        SaveDataObject written = *record;
        written.version = 1;  // the writer always writes the format's version
        Check(SaveData::Decode(*file) == written);
    }

    // Each layer on its own, so the fuzzer reaches the inner readers without getting through the cipher.
    if (auto text = SaveData::ReadStringStream(in)) {
        Check(SaveData::ReadStringStream(SaveData::WriteStringStream(*text)) == text);
        (void)Crypt::Decrypt(*text);
    }
    if (auto bytes = Crypt::Base64Decode(in)) Check(Crypt::Base64Encode(*bytes) == in);
    if (auto record = SaveDataObject::FromJson(in))
        Check(SaveDataObject::FromJson(record->ToJson()) == record);
    return 0;
}
