#include "platform/io/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/io/DataSync.h"

namespace {
// A temporary older than this was left by a writer that died: no write of a data file takes so long.
constexpr std::time_t kStaleSeconds = 600;

std::function<void(const std::string&)>& Observer() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }
    // Closes now and tells whether the close succeeded (a deferred write error shows up here).
    bool Close() {
        int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}
std::string ErrnoText() { return std::strerror(errno); }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

uint64_t g_commits = 0;

void Committed(const std::string& path) {
    ++g_commits;
    DataSync::AfterWrite();  // a page keeps its data folder here, before the write returns
    if (Observer()) Observer()(path);
    // For the tests of a run stopped at the worst moment: "NAME:SIGNAL" sends SIGNAL to the process the
    // moment the data file NAME is in place (9: as a power cut or kill -9 would end it there).
    if (const char* hook = std::getenv("LB_TEST_SIGNAL_AFTER_WRITING")) {
        const std::string_view text = hook;
        const auto colon = text.rfind(':');
        if (colon != std::string_view::npos && text.substr(0, colon) == NameOf(path))
            ::kill(::getpid(), std::atoi(hook + colon + 1));
    }
}

// The process id in a temporary's name "<target>.tmp-<pid>-XXXXXX", or 0 when the name is not one.
long TemporaryOwner(std::string_view name, std::string_view target) {
    if (name.size() <= target.size() + 5 || name.substr(0, target.size()) != target ||
        name.substr(target.size(), 5) != ".tmp-")
        return 0;
    std::string_view rest = name.substr(target.size() + 5);
    auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) return 0;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}
}  // namespace

Files::ReadResult Files::ReadAll(const std::string& path, std::size_t maxBytes, std::string& out,
                                 std::string* why) {
    out.clear();
    auto failed = [why](const std::string& text) {
        if (why) *why = text;
        return ReadResult::Failed;
    };
    // O_NONBLOCK so that a pipe put at the path cannot hang the caller; it is rejected below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            if (why) *why = "no such file";
            return ReadResult::Missing;
        }
        return failed(ErrnoText());
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(ErrnoText());
    if (!S_ISREG(st.st_mode)) return failed(KindOf(st.st_mode));
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) return failed(tooLarge);

    // Read to the end but never past the limit, even if the file grows meanwhile.
    std::string data(maxBytes + 1 > 4096 ? 4096 : maxBytes + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > maxBytes) return failed(tooLarge);
            data.resize(std::min(data.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(ErrnoText());
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes) return failed(tooLarge);
    data.resize(used);
    out = std::move(data);
    return ReadResult::Ok;
}

bool Files::IsTemporaryOf(std::string_view name, std::string_view target) {
    return TemporaryOwner(name, target) > 0;
}

void Files::RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path), target = NameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const bool legacy = name == target + ".tmp";
        const long owner = TemporaryOwner(name, target);
        if (!legacy && owner <= 0) continue;
        const std::string full = folder + "/" + name;
        struct stat st {};
        // A folder is never ours to empty; anything else at one of our names is (a link goes, not its
        // target).
        if (::lstat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        bool gone = legacy || now - st.st_mtime > kStaleSeconds;
        if (!gone && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) gone = true;
        if (gone) ::unlink(full.c_str());
    }
    ::closedir(dir);
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, std::string* why) {
    RemoveStaleTemporaries(path);
    // A name of its own for every write, so two games sharing the folder never write into one file, and
    // nothing left at a fixed name can block a save. mkostemp makes it new (never through a link), 0600.
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return Fail(why, "cannot create a file in " + FolderOf(path) + ": " + ErrnoText());
    // The player (or an admin) may have narrowed or widened the file's permissions: keep them.
    mode_t mode = 0600;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
    bool ok = (mode == 0600 || ::fchmod(fd.get(), mode) == 0) && WriteFully(fd.get(), bytes) &&
              ::fsync(fd.get()) == 0;
    std::string error = ok ? std::string() : ErrnoText();
    if (!fd.Close() && ok) {
        ok = false;
        error = ErrnoText();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + path + ": " + ErrnoText();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(why, error.rfind("cannot", 0) == 0 ? error : "cannot write " + path + ": " + error);
    }
    // The rename itself must reach the disk too, or a crash could bring back the old name's content.
    // Failing here is not fatal: the new file is complete either way.
    Fd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    Committed(path);
    return true;
}

bool Files::AppendLine(const std::string& path, std::string_view line, std::string* why) {
    // O_NONBLOCK: a pipe at the path without a reader fails at once instead of freezing the game, and one
    // with a reader is refused below.
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                 0600));
    if (fd.get() < 0) {
        const std::string error = ErrnoText();
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return Fail(why, "cannot write " + path + ": " + KindOf(st.st_mode));
        return Fail(why, "cannot write " + path + ": " + error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail(why, "cannot write " + path + ": " + ErrnoText());
    if (!S_ISREG(st.st_mode)) return Fail(why, "cannot write " + path + ": " + KindOf(st.st_mode));
    std::string text(line);
    text += '\n';
    bool ok = WriteFully(fd.get(), text) && ::fsync(fd.get()) == 0;
    std::string error = ok ? std::string() : ErrnoText();
    if (!ok && ::ftruncate(fd.get(), st.st_size) != 0) error += " (and a part of the line may remain)";
    if (!fd.Close() && ok) {
        ok = false;
        error = ErrnoText();
    }
    if (!ok) return Fail(why, "cannot write " + path + ": " + error);
    Committed(path);
    return true;
}

void Files::SetCommitObserver(std::function<void(const std::string& path)> observer) {
    Observer() = std::move(observer);
}

bool Files::Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int64_t Files::ModifiedTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtime);
}

std::string Files::MoveAside(const std::string& path, std::size_t keep, std::string* why) {
    // The numbers already used beside the file, oldest first.
    const std::string folder = FolderOf(path), prefix = NameOf(path) + RejectedSuffix;
    std::vector<long> numbers;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string digits = name.substr(prefix.size());
            if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            numbers.push_back(std::stol(digits));
        }
        ::closedir(dir);
    }
    std::sort(numbers.begin(), numbers.end());
    const long next = numbers.empty() ? 1 : numbers.back() + 1;
    const std::string aside = path + RejectedSuffix + std::to_string(next);
    // The number is new and rename never replaces a folder, so nothing kept is lost here. rename moves a
    // link itself, never what it points to.
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        if (why) *why = ErrnoText();
        return std::string();
    }
    if (Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0)
        ::fsync(dir.get());
    numbers.push_back(next);
    std::error_code ec;
    for (std::size_t i = 0; i + keep < numbers.size(); ++i)
        std::filesystem::remove_all(path + RejectedSuffix + std::to_string(numbers[i]), ec);
    return aside;
}

bool Files::IsInFolder(const std::string& path, const std::string& folder) {
    struct stat dir {};
    if (folder.empty() || ::stat(folder.c_str(), &dir) != 0) return false;
    // The same file as one in the folder (a hard link elsewhere, or the path itself).
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && S_ISREG(target.st_mode) && target.st_dev == dir.st_dev) {
        if (DIR* d = ::opendir(folder.c_str())) {
            bool same = false;
            while (dirent* entry = ::readdir(d)) {
                struct stat st {};
                const std::string full = folder + "/" + entry->d_name;
                if (::lstat(full.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
                    st.st_ino == target.st_ino)
                    same = true;
            }
            ::closedir(d);
            if (same) return true;
        }
    }
    // The folder the file is (or would be) made in, after every link, the file's own included.
    std::error_code ec;
    namespace fs = std::filesystem;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    for (int hops = 0; hops < 40 && fs::is_symlink(resolved, ec); ++hops) {
        fs::path next = fs::read_symlink(resolved, ec);
        if (ec) break;
        resolved = fs::weakly_canonical(next.is_absolute() ? next : resolved.parent_path() / next, ec);
        if (ec) return false;
    }
    struct stat parent {};
    return ::stat(resolved.parent_path().c_str(), &parent) == 0 && parent.st_dev == dir.st_dev &&
           parent.st_ino == dir.st_ino;
}

uint64_t Files::commitCount() { return g_commits; }
