// loopburst: the game on a desktop. Reads the command line, registers the scenes and runs.
#include <cstdio>
#include <string>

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
    return AppRunner::Run(options, options.scene.empty() ? FirstScene() : options.scene);
}
