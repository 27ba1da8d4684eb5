// libFuzzer target for the file reader and the settings loader. The bytes become a file; the reader must
// return it whole or refuse it by its size, and the settings loader must take any file without throwing,
// keeping only what a JSON object gives it.
//   ./files_fuzz -max_len=4096
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Settings.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
const std::string& FilePath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/lb_files_fuzz_" +
               std::to_string(getpid());
    }();
    static const bool removedAtExit = std::atexit([] { ::unlink(FilePath().c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The limit from the first byte, so that files both under and over it are tried.
    const std::size_t limit = size == 0 ? 0 : static_cast<std::size_t>(data[0]) * 16;
    std::string read, why;
    const auto result = Files::ReadAll(FilePath(), limit, read, &why);
    if (size <= limit) {
        Check(result == Files::ReadResult::Ok && read == bytes && why.empty());
    } else {
        Check(result == Files::ReadResult::Failed && read.empty() && !why.empty());
    }

    Log::SetCapture(true);  // the warnings of bad files are expected here; capture also drops old ones
    Settings::Reset();
    Settings::LoadFile(FilePath());
    // Whatever was loaded reads back without throwing, as text, number or flag.
    for (const char* key : {"SaveKey", "LeaderboardId", "Volume", "a", ""}) {
        (void)Settings::Get(key, "fallback");
        (void)Settings::GetFloat(key, 1.0f);
        (void)Settings::GetBool(key, true);
    }
    Settings::Reset();
    return 0;
}
