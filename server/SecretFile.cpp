#include "server/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "server/Crypto.h"

namespace lbserver {

namespace {

std::string Why(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string SecretFile::LoadOrCreate(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        fstat(fd, &st);
        if (st.st_mode & (S_IRWXG | S_IRWXO)) {
            close(fd);
            throw std::runtime_error("the secret file " + path + " may be read by others (chmod 600 it)");
        }
        std::string secret(4096, '\0');
        ssize_t n = read(fd, secret.data(), secret.size());
        close(fd);
        if (n < 16) throw std::runtime_error("the secret file " + path + " holds fewer than 16 bytes");
        secret.resize(std::size_t(n));
        return secret;
    }
    if (errno != ENOENT) throw std::runtime_error(Why("cannot read", path));
    std::string secret = Crypto::Hex(Crypto::RandomBytes(32));
    std::string temp = path + ".new";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(Why("cannot write", temp));
    bool ok = write(fd, secret.data(), secret.size()) == ssize_t(secret.size()) && fsync(fd) == 0;
    close(fd);
    // A second copy starting at the same moment keeps the first one's secret.
    if (!ok || link(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        if (ok && errno == EEXIST) return LoadOrCreate(path);
        throw std::runtime_error(Why("cannot write", path));
    }
    unlink(temp.c_str());
    return secret;
}

}  // namespace lbserver
