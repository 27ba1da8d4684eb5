#pragma once
// A display for the window benchmarks: the one in DISPLAY, else a virtual X server (Xvfb) started on the
// first call and stopped when the benchmarks end, so one command gives every row. Its DISPLAY goes into
// this process's environment: the window opened here and the programs started from here both use it.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// The screen of the virtual display: room for a 750 x 1334 window.
inline constexpr const char* VirtualScreen = "1280x1440x24";

namespace detail {
inline pid_t& XvfbPid() {
    static pid_t pid = 0;
    return pid;
}

inline void StopXvfb() {
    pid_t& pid = XvfbPid();
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
}

// Starts Xvfb on a free display number (it writes the number to a pipe once it accepts clients); the
// display's name, or "" when there is no Xvfb or it did not come up within ten seconds.
inline std::string StartXvfb() {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return "";
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    if (pid == 0) {
        close(fds[0]);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", VirtualScreen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return "";
    }
    XvfbPid() = pid;
    std::atexit(StopXvfb);
    return ":" + number;
}
}  // namespace detail

// True when there is a display to open windows on, after starting one if need be.
inline bool HaveDisplay() {
    static const bool have = [] {
        const char* d = std::getenv("DISPLAY");
        if (d && *d) return true;
        const std::string started = detail::StartXvfb();
        if (started.empty()) return false;
        setenv("DISPLAY", started.c_str(), 1);
        return true;
    }();
    return have;
}

}  // namespace bench
