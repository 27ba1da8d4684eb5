#include "platform/io/Assets.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
std::string g_exeDir;
}

void Assets::SetExecutablePath(const std::string& argv0) {
    std::error_code ec;
    fs::path p = fs::canonical("/proc/self/exe", ec);
    if (ec) p = fs::absolute(argv0, ec);
    g_exeDir = p.parent_path().string();
}

std::vector<std::string> Assets::Roots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("LOOPBURST_ASSETS")) roots.push_back(env);
    if (!g_exeDir.empty()) {
        // An installed copy uses its own files only, never a build tree that happens to still be there.
        fs::path installed = (fs::path(g_exeDir) / ".." / "share" / "loopburst").lexically_normal();
        std::error_code ec;
        if (fs::is_directory(installed, ec)) {
            roots.push_back(installed.string());
            return roots;
        }
    }
    roots.push_back(LB_ASSET_DIR_BUILD);
    roots.push_back(LB_ASSET_DIR_SOURCE);
    roots.push_back(LB_INSTALL_DATADIR);
    return roots;
}

std::string Assets::Find(const std::string& relative) {
    std::error_code ec;
    for (const auto& r : Roots()) {
        fs::path p = fs::path(r) / relative;
        if (fs::exists(p, ec)) return p.lexically_normal().string();
    }
    return "";
}
