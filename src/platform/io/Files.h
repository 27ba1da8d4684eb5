#pragma once
// Small whole-file reads and crash-safe replacement of a file, for the save file and other per-user data.
#include <cstddef>
#include <string>
#include <string_view>

class Files {
public:
    enum class ReadResult {
        Ok,       // `out` holds the whole file
        Missing,  // nothing at the path
        Failed,   // not a regular file, larger than the limit, or unreadable
    };
    // Reads a regular file of at most `maxBytes` bytes. Never blocks on a pipe or device at the path.
    static ReadResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& out);

    // Replaces the file at `path` so that it holds either its old content or all of `bytes`, never a part:
    // writes "<path>.tmp" in the same folder, flushes it to the disk and renames it over `path`. Returns
    // false, with the old file untouched, when any step fails.
    static bool WriteAtomic(const std::string& path, std::string_view bytes);
    static std::string TempPathFor(const std::string& path) { return path + ".tmp"; }
};
