#include "platform/app/Process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {
volatile sig_atomic_t g_stopSignal = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old[3];
bool g_installed = false;

void OnStopSignal(int signal) { g_stopSignal = signal; }
}  // namespace

void Process::Prepare() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open returns the lowest free descriptor: this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    InstallStopHandlers();
    // A stop signal the starter blocked (or one sent while it was) ends the run all the same.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : kStopSignals) sigaddset(&stops, signal);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

bool Process::InstallStopHandlers() {
    if (g_installed) return false;
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &stop, &g_old[i]);
    g_installed = true;
    return true;
}

void Process::RestoreStopHandlers() {
    if (!g_installed) return;
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &g_old[i], nullptr);
    g_installed = false;
}

int Process::stopSignal() { return g_stopSignal; }
void Process::ClearStopSignal() { g_stopSignal = 0; }

const char* Process::SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default: {
            static char text[24];
            std::snprintf(text, sizeof text, "signal %d", signal);
            return text;
        }
    }
}
