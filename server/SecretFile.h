#pragma once
// The server's secret in a file of its own: read when it is there, made (32 random bytes, mode 0600,
// written whole before it gets its name) when it is not. A file that anyone else may read is refused.
#include <string>

namespace lbserver {

class SecretFile {
public:
    // The secret's bytes; throws std::runtime_error with the reason when it cannot be had.
    static std::string LoadOrCreate(const std::string& path);
};

}  // namespace lbserver
