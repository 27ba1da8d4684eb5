#pragma once
// A data folder of a test's own under /tmp, so runs side by side never share files.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// A new, empty folder whose name starts with `prefix`; empty when none could be made.
inline std::string MakeTempDir(const std::string& prefix) {
    std::string path = "/tmp/" + prefix + "XXXXXX";
    return mkdtemp(path.data()) ? path : std::string();
}

// The folder and all in it gone; a folder already missing is no error.
inline void RemoveTempDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
