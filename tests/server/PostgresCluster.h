#pragma once
// A throw-away PostgreSQL cluster from Debian's packages, for one test program: made with initdb in a
// temporary folder (as the "postgres" user when the tests run as root, since initdb refuses root),
// listening only on a Unix socket in that folder. Each test gets a database of its own.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program/Subprocess.h"
#include "support/TempDir.h"

class PostgresCluster {
public:
    // The one cluster of this process, started on first use; Ready() says whether it could be.
    static PostgresCluster& Shared() {
        static PostgresCluster cluster;
        return cluster;
    }
    bool Ready() const { return _ready; }
    const std::string& Why() const { return _why; }

    // A new, empty database and its URL.
    std::string NewDatabase() {
        std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++_databases);
        Run({Bin("createdb"), "-h", _dir, "-p", _port, "-U", "postgres", name});
        return "postgresql:///" + name + "?host=" + _dir + "&port=" + _port + "&user=postgres";
    }
    // For the fault tests: the server goes away and comes back.
    bool Stop() { return Run({Bin("pg_ctl"), "-D", _dir + "/data", "-m", "fast", "-w", "stop"}) == 0; }
    bool Start() {
        return Run({Bin("pg_ctl"), "-D", _dir + "/data", "-l", _dir + "/log", "-w", "-t", "20", "-o",
                    "-k " + _dir + " -c listen_addresses='' -p " + _port +
                        " -c fsync=off -c max_connections=300 -c shared_buffers=32MB",
                    "start"}) == 0;
    }

    ~PostgresCluster() {
        if (_ready) Stop();
        if (!_dir.empty()) RemoveTempDir(_dir);
    }

private:
    PostgresCluster() {
        _bin = FindBin();
        if (_bin.empty()) {
            _why = "PostgreSQL's programs are not installed (scripts/deps --test installs postgresql)";
            return;
        }
        _dir = MakeTempDir("lb-pg-");
        if (geteuid() == 0) {
            passwd* pw = getpwnam("postgres");
            if (!pw) {
                _why = "running as root and there is no \"postgres\" user to run initdb as";
                return;
            }
            _uid = pw->pw_uid;
            _gid = pw->pw_gid;
            chown(_dir.c_str(), _uid, _gid);
            chmod(_dir.c_str(), 0755);
        }
        _port = std::to_string(20000 + getpid() % 20000);
        if (Run({Bin("initdb"), "-D", _dir + "/data", "-A", "trust", "-U", "postgres", "--no-sync", "-E",
                 "UTF8", "--locale=C"}) != 0) {
            _why = "initdb failed: " + sub::Read(_dir + "/out");
            return;
        }
        if (!Start()) {
            _why = "the test cluster did not start: " + sub::Read(_dir + "/log");
            return;
        }
        _ready = true;
    }

    static std::string FindBin() {
        std::error_code ec;
        std::string best;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(e.path() / "bin/initdb")) best = (e.path() / "bin").string();
        return best;
    }
    std::string Bin(const std::string& name) const { return _bin + "/" + name; }

    int Run(const std::vector<std::string>& args) {
        uid_t uid = _uid;
        gid_t gid = _gid;
        pid_t pid = sub::Spawn(args, _dir + "/out", [uid, gid] {
            if (uid != 0) {
                if (setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
            }
        });
        return sub::Wait(pid, 60);
    }

    std::string _bin, _dir, _port, _why;
    uid_t _uid = 0;
    gid_t _gid = 0;
    bool _ready = false;
    int _databases = 0;
};
