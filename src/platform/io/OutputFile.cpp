#include "platform/io/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Large enough that a headless run's trace costs few system calls, small enough to be lost in a crash.
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& path) {
    Close();
    _path = path;
    _error.clear();
    _errno = 0;
    _buffer.clear();
    _fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (_fd < 0) {
        Failed("cannot write");
        return false;
    }
    // Only the open may not wait; writes to a pipe with a slow reader wait like any other.
    int flags = ::fcntl(_fd, F_GETFL);
    if (flags >= 0) ::fcntl(_fd, F_SETFL, flags & ~O_NONBLOCK);
    _buffer.reserve(kBufferSize);
    return true;
}

void OutputFile::Failed(const char* what) {
    if (!_error.empty()) return;
    _errno = errno;
    _error = std::string(what) + " " + _path + ": " + std::strerror(errno);
}

void OutputFile::Write(std::string_view bytes) {
    if (_fd < 0 || !ok()) return;
    if (_buffer.size() + bytes.size() > kBufferSize) {
        Flush();
        if (!ok()) return;
    }
    _buffer.append(bytes);
}

bool OutputFile::Flush() {
    if (_fd < 0) return ok();
    std::string_view left = _buffer;
    while (ok() && !left.empty()) {
        ssize_t n = ::write(_fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            Failed("cannot write");
            break;
        }
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    _buffer.clear();
    return ok();
}

bool OutputFile::Close() {
    if (_fd < 0) return ok();
    Flush();
    if (::close(_fd) != 0) Failed("cannot write");
    _fd = -1;
    return ok();
}
