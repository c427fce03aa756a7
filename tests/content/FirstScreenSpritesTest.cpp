// The browser shows its first screen from a small first page of the sheet and fetches the rest
// behind it: every sprite a start can show must be on that page, or it would be missing there
// until the rest has come.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "content/art/ArtAtlas.h"
#include "content/art/SkinPalette.h"
#include "engine/DrawList.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;

// The sprites of the last frame that show: those drawn after the last opaque rectangle over the
// whole screen (what lies under it is hidden), each named by the sheet rectangle it came from
// (a sprite cut by a mask draws part of its own).
std::vector<std::string> ShownSprites(GameRun& run, const engine::Atlas& names) {
    const auto& commands = run.engine().lastDrawList().commands;
    std::size_t from = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto* r = std::get_if<engine::DrawRect>(&commands[i]);
        if (r != nullptr && r->color.a >= 1.0f && r->x <= 0.0f && r->y <= 0.0f &&
            r->width >= static_cast<float>(run.engine().ScreenWidth()) &&
            r->height >= static_cast<float>(run.engine().ScreenHeight())) {
            from = i + 1;
        }
    }
    std::vector<std::string> shown;
    for (std::size_t i = from; i < commands.size(); ++i) {
        const auto* sprite = std::get_if<engine::DrawSprite>(&commands[i]);
        if (sprite == nullptr) continue;
        std::string found = "(a sprite of no known region)";
        for (const auto& [name, unused] : names.regions) {
            const engine::Sprite* installed = run.engine().GetSprite(name);
            if (installed == nullptr || installed->texture != sprite->texture) continue;
            const engine::AtlasRegion& r = installed->region;
            if (sprite->srcX >= r.x && sprite->srcY >= r.y && sprite->srcX + sprite->srcW <= r.x + r.w &&
                sprite->srcY + sprite->srcH <= r.y + r.h) {
                found = name;
                break;
            }
        }
        shown.push_back(found);
    }
    return shown;
}

TEST(FirstScreens, EverySpriteAStartShowsIsOnTheFirstPage) {
    struct Case {
        const char* what;
        bool newPlayer;
        bool bonusDue;
        int bonusIndex;
        int skin;
    } cases[] = {{"a new player", true, true, 0, 0},         {"the day's coins", false, true, 0, 0},
                 {"the day's undos", false, true, 1, 0},     {"home, the day's bonus taken", false, false, 0, 0},
                 {"the night skin, the day's coins", false, true, 0, 1}};
    const engine::Atlas names = content::BuildArtAtlas(content::Skin(0), {10.0f, 0.1f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device device;
        device.newPlayer = c.newPlayer;
        testing_support::Stored(device, [&](engine::PrefsStore& p) {
            p.SetInt("BonusIndex", c.bonusIndex);
            p.SetInt("SelectedSkinIndex", c.skin);
        });
        GameRun run(device, 1, true, 540, 960, c.bonusDue);
        // The popups' openings included.
        for (int frame = 0; frame < 60; ++frame) {
            run.Step();
            for (const std::string& name : ShownSprites(run, names)) {
                EXPECT_TRUE(content::OnFirstPage(name)) << name << " shows at frame " << frame;
            }
        }
    }
}

}  // namespace
