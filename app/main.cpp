// tazzle: the game, its command line and its headless runs.
#include <cstdio>

#include "GameApp.h"
#include "Options.h"

int main(int argc, char** argv) {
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
