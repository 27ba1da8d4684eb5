#include "platform/io/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/io/Files.h"

namespace fs = std::filesystem;

namespace {
std::string g_exeDir;

std::string ExeDir() {
    if (g_exeDir.empty()) {
        std::error_code ec;
        fs::path p = fs::canonical("/proc/self/exe", ec);
        if (!ec) g_exeDir = p.parent_path().string();
    }
    return g_exeDir;
}

// Debian's place for a game: the program in PREFIX/games, its data in PREFIX/share/games/loopburst.
fs::path InstalledRoot(const std::string& exeDir) {
    return (fs::path(exeDir) / ".." / "share" / "games" / "loopburst").lexically_normal();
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
        return roots;
    }
    // An installed copy uses its own files only: without them it finds nothing and says so.
    std::error_code ec;
    fs::path installed = InstalledRoot(exe);
    if (fs::is_directory(installed, ec)) roots.push_back(installed.string());
    return roots;
}

std::string Assets::Explain() {
    std::string where;
    if (const char* env = std::getenv("LOOPBURST_ASSETS"); env && *env) where += std::string(env) + ", ";
    const std::string exe = ExeDir();
    where += InstalledRoot(exe).string();
    where += " (or a build tree's " + std::string(kBuildTreeList) + " beside " + exe + ")";
    return where;
}

std::string Assets::FromProgram(const std::string& path) {
    const std::string exe = ExeDir();
    if (exe.empty() || path.empty()) return path;
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(exe, ec);
    if (ec) return path;
    const fs::path to = fs::weakly_canonical(path, ec);
    if (ec) return path;
    const fs::path relative = to.lexically_relative(from);
    return relative.empty() ? path : relative.string();
}

std::string Assets::Find(const std::string& relative) {
    std::error_code ec;
    for (const auto& r : Roots()) {
        fs::path p = fs::path(r) / relative;
        if (fs::exists(p, ec)) return p.lexically_normal().string();
    }
    return "";
}
