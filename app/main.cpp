// loopburst: the game on a desktop. Reads the command line, registers the scenes and runs.
#include <cstdio>
#include <optional>
#include <string>

#include "game/AutoPlayer.h"
#include "platform/app/AppRunner.h"
#include "platform/io/Assets.h"
#include "platform/io/ProgramOptions.h"
#include "scenes/SceneRegistry.h"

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
    ProgramOptions::SetCurrent(options);
    RegisterScenes();
    // --bot: one more player beside the pointer, for the whole run. A headless run without a frame limit
    // has no other end, so there it ends once the first result has been read.
    std::optional<AutoPlayer> bot;
    if (options.bot) {
        bot.emplace(options.seed ? *options.seed : 1u, options.headless && options.frames == 0);
        AppRunner::AddInputSource(&*bot);
    }
    return AppRunner::Run(options, options.scene.empty() ? FirstScene() : options.scene);
}
