// The yardstick for start-up: a process that opens an SDL window and a renderer, shows one
// frame and ends, nothing else. The game's own start-up to its first drawn frame is measured
// beside it.
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 540;
    const int height = argc > 2 ? std::atoi(argv[2]) : 960;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // When its first frame was shown, as the game reports its own.
    if (const char* path = std::getenv("TAZZLE_FIRST_FRAME_CLOCK")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(f);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
