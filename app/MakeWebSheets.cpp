// tazzle_web_sheets: draws both skins' sprite sheets ahead of time for a platform that cannot
// run cairo (the browser), at the resolution of the largest screen they must look sharp on.
//
//     tazzle_web_sheets OUT_DIR WIDTH HEIGHT
//
// Writes OUT_DIR/sheet-0.png (day), OUT_DIR/sheet-1.png (night) and OUT_DIR/PreparedSheets.cpp,
// the regions of each sheet as code, so the game finds its sprites without reading a file; the
// sheets ship as sheet-N.webp, made from the PNGs by cwebp (scripts/web).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "content/Layout.h"
#include "content/art/ArtAtlas.h"
#include "content/art/SkinPalette.h"
#include "engine/Canvas.h"
#include "engine/FileWrite.h"
#include "engine/PngWriter.h"

namespace {

constexpr int kSkins = 2;

bool ParseSide(std::string_view text, int& side) {
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, side);
    return error == std::errc() && rest == end && side >= 16 && side <= 8192;
}

// A float as C++ reads it back exactly.
std::string Exact(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9gf", static_cast<double>(v));
    return text;
}

std::string RegionsSource(const engine::Atlas (&sheets)[kSkins]) {
    std::string out =
        "// Made by tazzle_web_sheets: the regions of the sheets drawn ahead of time.\n"
        "#include \"content/art/PreparedSheets.h\"\n\n"
        "namespace content {\n\n"
        "const std::vector<PreparedSheet>& PreparedSheets() {\n"
        "    static const std::vector<PreparedSheet> sheets = {\n";
    for (int skin = 0; skin < kSkins; ++skin) {
        const engine::Atlas& a = sheets[skin];
        // The page loads the sheet as the WebP that cwebp makes of this PNG.
        out += "        {\"sheet-" + std::to_string(skin) + ".webp\", " + std::to_string(a.width) + ", " +
               std::to_string(a.height) + ",\n         {\n";
        for (const auto& [name, r] : a.regions) {
            out += "             {\"" + name + "\", {" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                   std::to_string(r.w) + ", " + std::to_string(r.h) + ", " + Exact(r.pivotX) + ", " +
                   Exact(r.pivotY) + ", " + Exact(r.pixelsPerUnit) + "}},\n";
        }
        out += "         }},\n";
    }
    out += "    };\n    return sheets;\n}\n\n}  // namespace content\n";
    return out;
}

// Leaves a file alone when it already holds these bytes, so that the build after this one has
// nothing to redo.
bool Keep(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == bytes.size() && !ec) {
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::string old(bytes.size(), '\0');
            const bool same = std::fread(old.data(), 1, old.size(), f) == old.size() && old == bytes;
            std::fclose(f);
            if (same) return true;
        }
    }
    engine::WriteError error;
    if (engine::ReplaceFile(path, bytes, error)) return true;
    std::fprintf(stderr, "tazzle_web_sheets: %s\n", error.detail.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc != 4 || !ParseSide(argv[2], width) || !ParseSide(argv[3], height)) {
        std::fprintf(stderr, "Usage: tazzle_web_sheets OUT_DIR WIDTH HEIGHT (sides 16 to 8192 pixels)\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tazzle_web_sheets: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    engine::Canvas reference;
    const content::ArtScale scale{content::WorldPixelsPerUnit(height), reference.ScaleFactor(width, height)};
    engine::Atlas sheets[kSkins];
    for (int skin = 0; skin < kSkins; ++skin) {
        sheets[skin] = content::BuildArtAtlas(content::Skin(skin), scale);
        const engine::Image image{sheets[skin].width, sheets[skin].height, sheets[skin].rgba};
        const std::string png = engine::EncodePng(image, engine::PngColours::Rgba);
        if (png.empty()) {
            std::fprintf(stderr, "tazzle_web_sheets: the sheet of skin %d could not be encoded\n", skin);
            return 1;
        }
        if (!Keep(dir / ("sheet-" + std::to_string(skin) + ".png"), png)) return 1;
    }
    return Keep(dir / "PreparedSheets.cpp", RegionsSource(sheets)) ? 0 : 1;
}
