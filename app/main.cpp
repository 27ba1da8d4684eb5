// loopburst: the game on a desktop. Reads the command line, registers the scenes and runs.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/AutoPlayer.h"
#include "online/OnlineService.h"
#include "platform/app/AppRunner.h"
#include "platform/app/Application.h"
#include "platform/io/Assets.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/UserConfig.h"
#include "platform/net/HttpClient.h"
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
    // Headless frames do not wait for the network: the service fetches its tickets as it starts, before
    // a round can begin, and the rounds played are sent after the last frame.
    OnlineService::Configure(server, options.serverGiven, candidate, options.headless);
    if (!options.headless) return;
    AppRunner::AddEndHook([](int) {
        if (OnlineService* online = OnlineService::Instance())
            online->Settle(15.0, [online] { return online->GetOutbox().GetRounds().empty(); });
    });
}
}  // namespace

int main(int argc, char** argv) {
    Assets::SetExecutablePath(argc > 0 ? argv[0] : "loopburst");
    ProgramOptions options;
    std::string error;
    if (!ProgramOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "loopburst: %s\nTry 'loopburst --help' for the options.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ProgramOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("loopburst %s\n", Application::version().c_str());
        return 0;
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
