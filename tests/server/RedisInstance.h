#pragma once
// A redis-server of a test's own on a Unix socket in a temporary folder, with nothing saved to disk.
// Stop and Start again for the fault tests (it comes back empty, as a cache may).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "program/Subprocess.h"
#include "support/TempDir.h"

class RedisInstance {
public:
    RedisInstance() {
        _dir = MakeTempDir("lb-redis-");
        if (access("/usr/bin/redis-server", X_OK) != 0) {
            _why = "redis-server is not installed (scripts/deps --test installs redis-server)";
            return;
        }
        if (!Start()) _why = "redis-server did not start: " + sub::Read(_dir + "/log");
    }
    ~RedisInstance() {
        Stop();
        RemoveTempDir(_dir);
    }
    bool Ready() const { return _pid > 0; }
    const std::string& Why() const { return _why; }
    std::string Socket() const { return _dir + "/redis.sock"; }
    std::string Url() const { return "redis://" + Socket(); }

    bool Start() {
        unlink(Socket().c_str());
        _pid = sub::Spawn({"/usr/bin/redis-server", "--port", "0", "--unixsocket", Socket(), "--save", "",
                           "--appendonly", "no", "--dir", _dir},
                          _dir + "/log");
        for (int i = 0; i < 500; ++i) {
            if (access(Socket().c_str(), F_OK) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
        return false;
    }
    void Stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        sub::Wait(_pid, 10);
        _pid = -1;
    }

private:
    std::string _dir, _why;
    pid_t _pid = -1;
};
