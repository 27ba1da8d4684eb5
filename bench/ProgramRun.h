#pragma once
// Runs the program (or another) as a child process and reports what the kernel accounted for it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct RunResult {
    bool ok = false;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;  // user + system
    long maxrssKb = 0;
};

// Runs `args` with `env` added to the environment, its output thrown away.
inline RunResult Run(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
    RunResult r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.maxrssKb = usage.ru_maxrss;
    return r;
}

// The peak resident memory (MB) of `args` run through the small launcher, so that the benchmark's own
// size does not count; 0 when it failed.
inline double PeakMemoryMb(const std::string& launcher, const std::string& dir, std::vector<std::string> args,
                           const std::vector<std::pair<std::string, std::string>>& env = {}) {
    const std::string out = dir + "/peak.txt";
    std::remove(out.c_str());
    args.insert(args.begin(), {launcher, out});
    if (!Run(args, env).ok) return 0.0;
    long kb = 0;
    std::ifstream(out) >> kb;
    return static_cast<double>(kb) / 1024.0;
}

inline std::string TempDir() {
    const char* t = std::getenv("TMPDIR");
    const std::string dir = std::string(t && *t ? t : "/tmp") + "/lb_bench_" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
