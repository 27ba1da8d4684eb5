#pragma once
// A file the run writes as it goes (trace, input recording, screenshot): buffered, and every write, flush
// and close is checked. The first failure is kept with its reason and later writes are dropped, so the
// caller can look once (ok()) and end the run with a message instead of leaving a short or empty file.
#include <cerrno>
#include <string>
#include <string_view>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or empties the file. A pipe with a reader, /dev/stdout and the like are fine; a pipe without
    // one fails at once rather than waiting for a reader. False with error() set when it cannot be opened.
    bool Open(const std::string& path);
    bool isOpen() const { return _fd >= 0; }
    void Write(std::string_view bytes);
    // Hands everything written so far to the system.
    bool Flush();
    // Flushes and closes; true when every byte since Open reached the file.
    bool Close();
    bool ok() const { return _error.empty(); }
    // "cannot write FILE: reason" once something failed.
    const std::string& error() const { return _error; }
    // The failure was a pipe whose reader has gone (SIGPIPE is ignored, so the write says so instead).
    bool readerGone() const { return _errno == EPIPE; }
    const std::string& path() const { return _path; }

private:
    void Failed(const char* what);
    int _fd = -1;
    std::string _path;
    std::string _buffer;
    std::string _error;
    int _errno = 0;
};
