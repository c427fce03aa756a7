// tazzle_icons: draws the game's icon at the sizes the build asks for, one PNG each, so the
// icons a desktop shows come from the same art code as the game and need no files of their own.
//
//     tazzle_icons SIZE FILE [SIZE FILE ...] [--maskable SIZE FILE ...]
//
// The pairs after --maskable are drawn as an installed web app's maskable icon: the tile inside
// the middle circle a launcher may cut to (four fifths across), on the day skin's background
// to the edges, so that no launcher's shape crops the tile or shows a hole around it.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "content/art/AppIcon.h"
#include "engine/PngWriter.h"

namespace {

bool ParseSize(std::string_view text, int& size) {
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, size);
    return error == std::errc() && rest == end && size >= 1 && size <= content::kAppIconMaxSize;
}

// The tile drawn at 70 % of the size, so that its corners stay inside the circle of 80 %,
// over an opaque background.
engine::Image PaintMaskableIcon(int size) {
    const int inner = std::max(1, size * 7 / 10);
    const engine::Image tile = content::PaintAppIcon(inner);
    engine::Image out{size, size, {}};
    if (tile.width != inner) return {};
    constexpr std::uint8_t kBackground[3] = {0xFB, 0xF4, 0xEA};
    out.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const int offset = (size - inner) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            const int tx = x - offset, ty = y - offset;
            const std::uint8_t* t = tx >= 0 && ty >= 0 && tx < inner && ty < inner
                                        ? &tile.rgba[(static_cast<std::size_t>(ty) * inner + tx) * 4]
                                        : nullptr;
            const int a = t != nullptr ? t[3] : 0;
            for (int c = 0; c < 3; ++c) {
                const int over = t != nullptr ? t[c] : 0;
                d[c] = static_cast<std::uint8_t>((over * a + kBackground[c] * (255 - a) + 127) / 255);
            }
            d[3] = 255;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    struct Job {
        int size;
        const char* file;
        bool maskable;
    };
    std::vector<Job> jobs;
    bool maskable = false;
    // Every argument is checked before anything is drawn, so a bad one leaves no half-made set.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--maskable") {
            maskable = true;
            continue;
        }
        int size = 0;
        if (!ParseSize(argv[i], size)) {
            std::fprintf(stderr, "tazzle_icons: the size '%s' is not a whole number from 1 to %d\n", argv[i],
                         content::kAppIconMaxSize);
            return 2;
        }
        if (i + 1 >= argc) {
            jobs.clear();
            break;
        }
        jobs.push_back({size, argv[++i], maskable});
    }
    if (jobs.empty()) {
        std::fprintf(stderr, "Usage: tazzle_icons SIZE FILE [SIZE FILE ...] [--maskable SIZE FILE ...]\n");
        return 2;
    }
    for (const Job& job : jobs) {
        const std::filesystem::path file = job.file;
        std::error_code error;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
        const engine::Image icon = job.maskable ? PaintMaskableIcon(job.size) : content::PaintAppIcon(job.size);
        if (error || !engine::WritePng(file.string(), icon)) {
            std::fprintf(stderr, "tazzle_icons: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
