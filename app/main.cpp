// loopburst: the game on a desktop. Reads the command line, registers the scenes and runs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/AutoPlayer.h"
#include "game/NextRound.h"
#include "game/RoundDealer.h"
#include "online/OnlineService.h"
#include "platform/app/AppRunner.h"
#include "platform/app/Application.h"
#include "platform/app/Process.h"
#include "platform/io/Assets.h"
#include "platform/io/Files.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/UserConfig.h"
#include "platform/net/HttpClient.h"
#include "rules/RoundLog.h"
#include "rules/RoundReplay.h"
#include "scenes/SceneRegistry.h"

namespace {
// Where the score server is: --server, or the configuration's server (a window run); on a page, the
// page's own address when it answers as one. A headless run is online only with --server, so that runs
// stay the same on every machine.
void ConfigureOnline(const ProgramOptions& options) {
    if (options.headless && !options.serverGiven) return;
    std::string server = options.server;
    bool candidate = false;
    if (server.empty()) {
        server = HttpClient::PageOrigin();
        candidate = true;
    }
    if (server.empty()) return;
    HttpClient::SetLockstep(options.netLockstep);
    if (options.daily) NextRound::Set(NextRound::Kind::Daily);
    // Headless frames do not wait for the network: the service fetches its tickets as it starts, before
    // a round can begin, and the rounds played are sent after the last frame.
    OnlineService::Configure(server, options.serverGiven && !options.askOnline, candidate, options.headless);
    if (!options.headless) return;
    AppRunner::AddEndHook([](int) {
        if (OnlineService* online = OnlineService::Instance())
            online->Settle(15.0, [online] { return online->GetOutbox().GetRounds().empty(); });
    });
}

// Standard output that cannot take the text (a full disk, a closed pipe) is lost output: exit 1.
int Print(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "loopburst: output lost: cannot write to standard output: %s\n",
                 std::strerror(errno));
    return 1;
}

// A round log from a file, either form; nothing, with a reason, for one that cannot be read or parsed.
std::optional<RoundLog> ReadRoundLog(const std::string& path, std::string& why) {
    std::string bytes;
    switch (Files::ReadAll(path, RoundLog::MaxBytes, bytes, &why)) {
        case Files::ReadResult::Ok:
            return RoundLog::FromBytes(bytes, &why);
        case Files::ReadResult::Missing:
            why = "no such file";
            return std::nullopt;
        case Files::ReadResult::Failed:
            return std::nullopt;
    }
    return std::nullopt;
}

// --verify: the round replayed through the rules alone; no engine, no window, no sound.
int Verify(const std::string& path) {
    std::string why;
    const std::optional<RoundLog> log = ReadRoundLog(path, why);
    std::optional<RoundOutcome> outcome;
    if (log) outcome = RoundReplay::Replay(*log, &why);
    if (!outcome) {
        std::fprintf(stderr, "loopburst: %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    return Print(RoundReplay::ToJson(*outcome) + "\n");
}
}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: descriptors 0-2 in place, SIGPIPE ignored, stop signals noted.
    Process::Prepare();
    Assets::SetExecutablePath(argc > 0 ? argv[0] : "loopburst");
    ProgramOptions options;
    std::string error;
    if (!ProgramOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "loopburst: %s\nTry 'loopburst --help' for the options.\n", error.c_str());
        return 2;
    }
    if (options.help) return Print(ProgramOptions::Usage());
    if (options.version) return Print("loopburst " + Application::version() + "\n");
    if (!options.verifyFile.empty()) return Verify(options.verifyFile);
    if (!options.replayFile.empty()) {
        std::string why;
        std::optional<RoundLog> log = ReadRoundLog(options.replayFile, why);
        if (!log) {
            std::fprintf(stderr, "loopburst: cannot replay %s: %s\n", options.replayFile.c_str(),
                         why.c_str());
            return 2;
        }
        RoundDealer::SetReplay(std::move(log));
    }
    if (!options.headless) {
        // A window run takes the player's configuration first; the command line is parsed again on top,
        // so every option given wins. Headless runs stay the same on every machine.
        ProgramOptions configured;
        std::vector<std::string> warnings;
        UserConfig::Load(UserConfig::Path(), configured, warnings);
        for (const auto& w : warnings) std::fprintf(stderr, "loopburst: warning: %s\n", w.c_str());
        if (ProgramOptions::Parse(argc, argv, configured, error)) options = configured;
    }
    ProgramOptions::SetCurrent(options);
    ConfigureOnline(options);
    RegisterScenes();
    // --bot: one more player beside the pointer, for the whole run. A headless run without a frame limit
    // has no other end, so there it ends once the first result has been read.
    // Static: in a web page the frames go on after main has returned.
    static std::optional<AutoPlayer> bot;
    if (options.bot) {
        bot.emplace(options.seed ? *options.seed : 1u, options.headless && options.frames == 0);
        AppRunner::AddInputSource(&*bot);
    }
    return AppRunner::Run(options, options.scene.empty() ? FirstScene() : options.scene);
}
