#include "platform/render/FontFiles.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/app/Process.h"

namespace {
// fontconfig is asked in a process of its own, bounded in time and memory: a configuration that never
// ends (FONTCONFIG_FILE=/dev/zero reads forever) costs that process, never the game. A first search that
// builds fontconfig's cache takes a second or two; this is far beyond it.
constexpr int kSeconds = 30;
constexpr rlim_t kMemory = rlim_t{1} << 30;
// Three paths, one a line.
constexpr std::size_t kMaxAnswer = 3 * 4096 + 3;

std::string Match(const char* pattern) {
    std::string out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return out;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
            out = reinterpret_cast<const char*>(file);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pat);
    return out;
}

// The searching process: the answer goes to `fd`, then it ends without running anything of the game's.
[[noreturn]] void Search(int fd) {
#if !defined(LB_SANITIZED)  // the sanitizers reserve far more address space than they use
    // On top of what the game had mapped when it forked (a window's graphics driver maps a lot).
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + kMemory;
    rlimit memory{limit, limit};
    if (pages > 0) setrlimit(RLIMIT_AS, &memory);
#endif
    std::string answer;
    if (FcInit()) {
        for (const char* pattern :
             {"DejaVu Sans:style=Book", "DejaVu Sans:style=Bold", "VL Gothic:lang=ja"}) {
            std::string file = Match(pattern);
            if (file.find('\n') != std::string::npos) file.clear();
            answer += file + '\n';
        }
    }
    std::string_view left = answer;
    while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    _exit(0);
}
}  // namespace

std::string FontFiles::Find(std::string& regular, std::string& bold, std::string& japanese) {
    regular.clear();
    bold.clear();
    japanese.clear();
    // Said plainly rather than found out after the time limit.
    if (const char* config = std::getenv("FONTCONFIG_FILE"); config && config[0]) {
        struct stat st {};
        if (::stat(config, &st) == 0 && !S_ISREG(st.st_mode))
            return std::string("FONTCONFIG_FILE=") + config + " is not a file";
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::string("cannot search for fonts: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const std::string why = std::string("cannot search for fonts: ") + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return why;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        Search(pipeFds[1]);
    }
    ::close(pipeFds[1]);
    std::string answer, why;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
    while (!ended && why.empty()) {
        if (Process::stopSignal() != 0) {
            why = std::string("the font search was stopped by ") + Process::SignalName(Process::stopSignal());
            break;
        }
        if (std::chrono::steady_clock::now() > until) {
            why = "the font search did not end within " + std::to_string(kSeconds) + " s";
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;  // nothing yet, or a signal: look again
        char chunk[4096];
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n > 0 && answer.size() + static_cast<std::size_t>(n) <= kMaxAnswer)
            answer.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0)
            ended = true;
        else if (n > 0 || errno != EINTR)
            why = "the font search gave no usable answer";
    }
    ::close(pipeFds[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (why.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        why = WIFSIGNALED(status) ? std::string("the font search ended by ") + strsignal(WTERMSIG(status)) +
                                        " (more than " + std::to_string(kMemory >> 20) + " MiB?)"
                                  : "the font search failed";
    if (!why.empty()) return why;
    std::string* faces[] = {&regular, &bold, &japanese};
    std::size_t start = 0;
    for (std::string* face : faces) {
        const std::size_t end = answer.find('\n', start);
        if (end == std::string::npos) break;
        *face = answer.substr(start, end - start);
        start = end + 1;
    }
    return std::string();
}
