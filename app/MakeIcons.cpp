// tazzle_icons: draws the game's icon at the sizes the build asks for, one PNG each, so the
// icons a desktop shows come from the same art code as the game and need no files of their own.
//
//     tazzle_icons SIZE FILE [SIZE FILE ...]
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "content/art/AppIcon.h"
#include "engine/PngWriter.h"

namespace {

bool ParseSize(std::string_view text, int& size) {
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, size);
    return error == std::errc() && rest == end && size >= 1 && size <= content::kAppIconMaxSize;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "Usage: tazzle_icons SIZE FILE [SIZE FILE ...]\n");
        return 2;
    }
    // Every argument is checked before anything is drawn, so a bad one leaves no half-made set.
    for (int i = 1; i < argc; i += 2) {
        int size = 0;
        if (!ParseSize(argv[i], size)) {
            std::fprintf(stderr, "tazzle_icons: the size '%s' is not a whole number from 1 to %d\n", argv[i],
                         content::kAppIconMaxSize);
            return 2;
        }
    }
    for (int i = 1; i < argc; i += 2) {
        int size = 0;
        ParseSize(argv[i], size);
        const std::filesystem::path file = argv[i + 1];
        std::error_code error;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
        if (error || !engine::WritePng(file.string(), content::PaintAppIcon(size))) {
            std::fprintf(stderr, "tazzle_icons: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
