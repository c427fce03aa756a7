// tazzle_web_sheets: draws both skins' sprite sheets ahead of time for a platform that cannot
// run cairo (the browser), at each of the screen sizes given, so that a phone loads the one
// drawn for its own pixels and no more.
//
//     tazzle_web_sheets OUT_DIR WIDTHxHEIGHT...
//
// Each sheet is split in two pages: the first holds what the first screens show (home and the
// day's bonus over it), so that a first visit on a slow network draws its first frame from that
// page alone; the second holds the rest and may come behind it. Writes
// OUT_DIR/sheet-SKIN-HEIGHT.png and sheet-SKIN-HEIGHT-more.png for each, OUT_DIR/sheets.txt (the
// pictures, one a line, then a line "heights H1,H2,..." for the page to choose by) and
// OUT_DIR/PreparedSheets.cpp, the regions of every page as code, so the game finds its sprites
// without reading a file; the pages ship as WebP, made from the PNGs by cwebp (scripts/web).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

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

bool ParseSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

struct Page {
    std::string picture;
    engine::Atlas atlas;
};

struct Sheet {
    int skin = 0;
    int screenHeight = 0;
    std::vector<Page> pages;
};

// The sprites of `from` that `keep` takes, packed anew on shelves as wide as the sheet allows,
// tallest first; the pixels are copied as they are, so each sprite is the one drawn.
engine::Atlas Repack(const engine::Atlas& from, bool (*keep)(const std::string&), bool wanted) {
    std::vector<std::pair<std::string, engine::AtlasRegion>> chosen;
    for (const auto& [name, r] : from.regions) {
        if (keep(name) == wanted) chosen.emplace_back(name, r);
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.second.h > b.second.h; });
    const int pad = content::kAtlasPadding;
    engine::Atlas out;
    int x = pad, y = pad, shelf = 0, width = 0;
    for (auto& [name, r] : chosen) {
        if (x + r.w + pad > content::kAtlasMaxWidth) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        engine::AtlasRegion moved = r;
        moved.x = x;
        moved.y = y;
        out.regions[name] = moved;
        x += r.w + pad;
        shelf = std::max(shelf, r.h);
        width = std::max(width, x);
    }
    out.width = std::max(1, width);
    out.height = std::max(1, y + shelf + pad);
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    for (const auto& [name, r] : out.regions) {
        const engine::AtlasRegion& old = from.regions.at(name);
        for (int row = 0; row < r.h; ++row) {
            const std::size_t src = (static_cast<std::size_t>(old.y + row) * from.width + old.x) * 4;
            const std::size_t dst = (static_cast<std::size_t>(r.y + row) * out.width + r.x) * 4;
            std::copy_n(from.rgba.begin() + static_cast<std::ptrdiff_t>(src), static_cast<std::size_t>(r.w) * 4,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>(dst));
        }
    }
    return out;
}

// A float as C++ reads it back exactly.
std::string Exact(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string out = text;
    if (out.find_first_of(".en") == std::string::npos) out += ".0";  // "1f" is no float literal
    return out + "f";
}

// Plain constant tables: the game builds the regions of the one sheet it uses, not of all.
std::string RegionsSource(const std::vector<Sheet>& sheets) {
    std::string out =
        "// Made by tazzle_web_sheets: the regions of the sheets drawn ahead of time.\n"
        "#include \"content/art/PreparedSheets.h\"\n\n"
        "namespace content {\n\n"
        "namespace {\n\n";
    std::string pageTables;
    std::string sheetTable = "constexpr PreparedSheet kSheets[] = {\n";
    int pageNumber = 0;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const Sheet& sheet = sheets[s];
        std::string pages = "constexpr PreparedPage kPages" + std::to_string(s) + "[] = {\n";
        for (const Page& page : sheet.pages) {
            const engine::Atlas& a = page.atlas;
            const std::string table = "kRegions" + std::to_string(pageNumber++);
            out += "constexpr PreparedRegion " + table + "[] = {\n";
            for (const auto& [name, r] : a.regions) {
                out += "    {\"" + name + "\", {" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                       std::to_string(r.w) + ", " + std::to_string(r.h) + ", " + Exact(r.pivotX) + ", " +
                       Exact(r.pivotY) + ", " + Exact(r.pixelsPerUnit) + "}},\n";
            }
            out += "};\n";
            // The page loads the picture as the WebP that cwebp makes of this PNG.
            pages += "    {\"" + page.picture + "\", " + std::to_string(a.width) + ", " + std::to_string(a.height) + ", " +
                     table + "},\n";
        }
        pageTables += pages + "};\n";
        sheetTable += "    {" + std::to_string(sheet.skin) + ", " + std::to_string(sheet.screenHeight) + ", kPages" +
                      std::to_string(s) + "},\n";
    }
    out += pageTables + sheetTable + "};\n\n}  // namespace\n\n";
    out += "std::span<const PreparedSheet> PreparedSheets() { return kSheets; }\n\n}  // namespace content\n";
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
    std::vector<std::pair<int, int>> sizes;
    for (int i = 2; i < argc; ++i) {
        int width = 0, height = 0;
        if (!ParseSize(argv[i], width, height)) {
            sizes.clear();
            break;
        }
        sizes.emplace_back(width, height);
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "Usage: tazzle_web_sheets OUT_DIR WIDTHxHEIGHT... (sides 16 to 8192 pixels)\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tazzle_web_sheets: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<Sheet> sheets;
    std::string list;
    std::string heights;
    engine::Canvas reference;
    for (const auto& [width, height] : sizes) {
        const content::ArtScale scale{content::WorldPixelsPerUnit(height), reference.ScaleFactor(width, height)};
        heights += (heights.empty() ? "" : ",") + std::to_string(height);
        for (int skin = 0; skin < kSkins; ++skin) {
            const engine::Atlas whole = content::BuildArtAtlas(content::Skin(skin), scale);
            const std::string stem = "sheet-" + std::to_string(skin) + "-" + std::to_string(height);
            Sheet sheet{skin, height, {}};
            sheet.pages.push_back({stem + ".webp", Repack(whole, content::OnFirstPage, true)});
            sheet.pages.push_back({stem + "-more.webp", Repack(whole, content::OnFirstPage, false)});
            for (const Page& page : sheet.pages) {
                const engine::Image image{page.atlas.width, page.atlas.height, page.atlas.rgba};
                const std::string png = engine::EncodePng(image, engine::PngColours::Rgba);
                const std::string name = page.picture.substr(0, page.picture.size() - 5) + ".png";
                if (png.empty()) {
                    std::fprintf(stderr, "tazzle_web_sheets: %s could not be encoded\n", name.c_str());
                    return 1;
                }
                if (!Keep(dir / name, png)) return 1;
                list += page.picture + "\n";
            }
            sheets.push_back(std::move(sheet));
        }
    }
    list += "heights " + heights + "\n";
    return Keep(dir / "PreparedSheets.cpp", RegionsSource(sheets)) && Keep(dir / "sheets.txt", list) ? 0 : 1;
}
