/*
 * Builds an ordered list of asset folders and returns the first existing match for a relative
 * path. Find calls Roots on each lookup, so a changed environment variable or list file takes
 * effect at once; only the program's folder is cached.
 */
#include "platform/io/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/io/Files.h"

namespace fs = std::filesystem;

namespace {
std::string g_exeDir;

// A failed lookup leaves the cache empty, so the next call tries again.
std::string ExeDir() {
    if (g_exeDir.empty()) {
        std::error_code ec;
        fs::path p = fs::canonical("/proc/self/exe", ec);
        if (!ec) g_exeDir = p.parent_path().string();
    }
    return g_exeDir;
}
}  // namespace

void Assets::SetExecutablePath(const std::string& argv0) {
    std::error_code ec;
    fs::path p = fs::canonical("/proc/self/exe", ec);
    // The fallback resolves argv0 against the current folder, so it depends on that folder not
    // having changed since the start.
    if (ec) p = fs::absolute(argv0, ec);
    g_exeDir = p.parent_path().string();
}

std::vector<std::string> Assets::Roots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("LOOPBURST_ASSETS"); env && *env) roots.push_back(env);
    const std::string exe = ExeDir();
    if (exe.empty()) return roots;
    std::string list;
    if (Files::ReadAll(exe + "/" + kBuildTreeList, 64 * 1024, list) == Files::ReadResult::Ok) {
        std::istringstream in(list);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '/') roots.push_back(line);
        // A readable list settles the matter even if no line was kept: the installed folder is not
        // tried.
        return roots;
    }
    // An installed copy uses its own files only: without them it finds nothing and says so.
    std::error_code ec;
    // For a program in /opt/game/bin this gives /opt/game/share/loopburst.
    fs::path installed = (fs::path(exe) / ".." / "share" / "loopburst").lexically_normal();
    if (fs::is_directory(installed, ec)) roots.push_back(installed.string());
    return roots;
}

std::string Assets::Explain() {
    std::string where;
    if (const char* env = std::getenv("LOOPBURST_ASSETS"); env && *env) where += std::string(env) + ", ";
    const std::string exe = ExeDir();
    where += (fs::path(exe) / ".." / "share" / "loopburst").lexically_normal().string();
    where += " (or a build tree's " + std::string(kBuildTreeList) + " beside " + exe + ")";
    return where;
}

std::string Assets::Find(const std::string& relative) {
    std::error_code ec;
    for (const auto& r : Roots()) {
        fs::path p = fs::path(r) / relative;
        if (fs::exists(p, ec)) return p.lexically_normal().string();
    }
    return "";
}
