#include "platform/io/DataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/app/Log.h"

namespace {
// Each write under the lock takes milliseconds; a holder that keeps it this long is not coming back soon.
constexpr auto kPatience = std::chrono::seconds(5);

struct Held {
    std::string folder;
    int depth = 0;
};
Held& Current() {
    static Held held;
    return held;
}
}  // namespace

DataLock::DataLock(const std::string& folder) {
    Held& current = Current();
    if (current.depth > 0 && current.folder == folder) {
        ++current.depth;
        _nested = true;
        _held = true;
        return;
    }
    if (folder.empty()) return;
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + FileName;
    _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (_fd < 0) return;  // a folder that cannot hold it cannot hold the data either: the write says why
    const auto until = std::chrono::steady_clock::now() + kPatience;
    auto nap = std::chrono::microseconds(50);
    for (;;) {
        if (::flock(_fd, LOCK_EX | LOCK_NB) == 0) {
            _held = true;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > until) {
            Log::Warning("another game has held " + path + " for " +
                         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kPatience).count()) +
                         " s; writing without it");
            break;
        }
        std::this_thread::sleep_for(nap);
        nap = std::min(nap * 2, std::chrono::microseconds(2000));
    }
    if (_held && current.depth == 0) {
        current.folder = folder;
        current.depth = 1;
        _outermost = true;
    }
}

DataLock::~DataLock() {
    Held& current = Current();
    if (_nested) {
        --current.depth;
        return;
    }
    if (_outermost) current.depth = 0;
    if (_fd >= 0) ::close(_fd);  // closing the only descriptor releases the lock
}
