#pragma once
// loopburst-server run by a test: started with the given options on a free loopback port, ready when
// it has written its port, stopped with SIGTERM (its exit status returned) or killed with SIGKILL.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "program/Subprocess.h"

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (_pid > 0) Kill();
    }

    // False when it did not come up within a few seconds (its log says why).
    bool Start(const std::string& workDir, const std::vector<std::string>& options) {
        _portFile = workDir + "/port";
        _log = workDir + "/server.log." + std::to_string(++_starts);
        unlink(_portFile.c_str());
        std::vector<std::string> args = {
            LB_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--port-file", _portFile, "--threads", "2",
            "--workers",       "2"};
        args.insert(args.end(), options.begin(), options.end());
        _pid = sub::Spawn(args, _log);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream in(_portFile);
            int port = 0;
            if (in >> port && port >= 0) {  // 0: a copy that listens nowhere
                _port = (unsigned short)port;
                return true;
            }
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The exit status after SIGTERM (-1: it had to be killed after `seconds`).
    int Stop(double seconds = 15) {
        if (_pid <= 0) return -2;
        kill(_pid, SIGTERM);
        int status = sub::Wait(_pid, seconds);
        _pid = -1;
        return status;
    }
    void Kill() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
    unsigned short Port() const { return _port; }
    std::string Log() const { return sub::Read(_log); }
    pid_t Pid() const { return _pid; }

private:
    pid_t _pid = -1;
    unsigned short _port = 0;
    int _starts = 0;
    std::string _portFile, _log;
};
