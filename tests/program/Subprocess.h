#pragma once
// Runs a program for the program-level tests: no shell, arguments as given, output into a file, a time
// limit after which it is killed (a hang fails the test instead of stalling the suite).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sub {

// `inChild` runs in the child before the program starts (to change its environment or standard input).
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& outputFile,
                   const std::function<void()>& inChild = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (inChild) inChild();
    int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The exit status, or -1 when it had to be killed at the time limit.
inline int Wait(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -2;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline int Run(const std::vector<std::string>& args, const std::string& outputFile, double seconds = 120.0) {
    return Wait(Spawn(args, outputFile), seconds);
}

// Runs `args` with its standard output read here line by line (stderr into `errorFile`), keeping the lines
// that contain `needle`: a long trace written to /dev/stdout is filtered as it comes, never stored. Returns
// the exit status (-1: killed at the time limit).
inline int RunKeeping(const std::vector<std::string>& args, const std::string& errorFile,
                      const std::string& needle, std::vector<std::string>& kept, double seconds = 120.0) {
    int out[2];
    if (pipe(out) != 0) return -2;
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        dup2(out[1], 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string partial;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0 || std::chrono::steady_clock::now() > end) break;
        partial.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1)
            if (std::string_view(partial).substr(start, nl - start).find(needle) != std::string_view::npos)
                kept.push_back(partial.substr(start, nl - start));
        partial.erase(0, start);
    }
    close(out[0]);
    return Wait(pid,
                std::max(1.0, std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count()));
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace sub
