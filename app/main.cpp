// tazzle: the game, its command line and its headless runs.
#include <csignal>
#include <cstdio>

#include "GameApp.h"
#include "Options.h"

int main(int argc, char** argv) {
    // A file size limit would otherwise kill the game at the save that crosses it, before it
    // could keep the old file or tell the player; ignored, the write fails with EFBIG and is
    // handled like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);

    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tazzle: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    return app::RunGame(options);
}
