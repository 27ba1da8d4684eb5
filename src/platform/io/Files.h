#pragma once
// Every file the game reads from outside and every data file it keeps go through here.
//  - ReadAll: regular files only, opened without blocking (a pipe or device at the path is refused, never
//    waited on), bounded in size, no exceptions.
//  - WriteAtomic: crash-safe replacement of one of the game's own data files, through a temporary file of
//    its own name in the same folder.
//  - AppendLine: one whole line added to a log-like data file, or nothing.
// Every failure comes with a one-line reason.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // `why`, when given, says what was wrong for Missing and Failed ("not a regular file", ...).
    static ReadResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& out,
                              std::string* why = nullptr);

    // Replaces the file at `path` so that it holds either its old content or all of `bytes`, never a part:
    // writes a new temporary file "<name>.tmp-<pid>-<random>" in the same folder, flushes it to the disk
    // and renames it over `path`. The new file keeps the old one's permissions (0600 for a new file).
    // Temporaries of `path` left by a process that is gone are removed first. Returns false, with the old
    // file untouched and no temporary left, when any step fails; `why` says which.
    static bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* why = nullptr);

    // Appends `line` and a newline to the regular file at `path` (made 0600 if missing) in one write and
    // flushes it to the disk. On failure the file is cut back to its old length: no half line stays.
    static bool AppendLine(const std::string& path, std::string_view line, std::string* why = nullptr);

    // Whether `name` (a file name, no folder) is one of WriteAtomic's temporaries for a file named `target`.
    static bool IsTemporaryOf(std::string_view name, std::string_view target);
    // Removes the temporaries of `path` whose writer has gone (its process ended, or it is older than any
    // write could take), and a file or link left at the fixed "<path>.tmp" of older versions.
    static void RemoveStaleTemporaries(const std::string& path);

    // What sits at `path` without following a final link: false when nothing does (a dangling link is
    // something).
    static bool Exists(const std::string& path);
    // The last change of the file at `path` in seconds since 1970, or -1.
    static int64_t ModifiedTime(const std::string& path);

    // Renames a data file that cannot be used ("<path>.rejected-N", N one above the highest there) so that
    // no later write replaces it, and removes the oldest beyond `keep` of those. Returns the new name, or
    // "" when the rename failed, with `why` saying why.
    static std::string MoveAside(const std::string& path, std::size_t keep, std::string* why = nullptr);
    static constexpr const char* RejectedSuffix = ".rejected-";

    // Whether the output `path` would write into `folder` (after links) or is the same file as one there.
    static bool IsInFolder(const std::string& path, const std::string& folder);

    // How many data files were committed so far in this process.
    static uint64_t commitCount();

    // Called with the path each time a data file was committed (WriteAtomic or AppendLine succeeded), for
    // a platform that must push its files further (a browser's storage). Null: nothing more to do.
    static void SetCommitObserver(std::function<void(const std::string& path)> observer);
};
