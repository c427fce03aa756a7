// Every text the screens show, in both skins, against what lies behind it: WCAG contrast of at
// least 4.5 : 1 for texts and 3 : 1 for the numbers on the tiles. The backgrounds are the
// skin's colours and, where a text sits on a sprite, the sheet's own pixels under its label.
// Every icon a player must find, as the real screens draw it, stands out 3 : 1 from the
// pixels behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "content/SkinAssets.h"
#include "content/art/ArtAtlas.h"
#include "content/art/SkinPalette.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/UiImage.h"
#include "game/game/GameManager.h"
#include "game/model/SavedGame.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "game/skins/SkinData.h"
#include "game/skins/SkinManager.h"
#include "support/GameFixture.h"

namespace {

using engine::Color;
using tazzle::SkinData;

constexpr float kText = 4.5f;
constexpr float kTileNumber = 3.0f;
constexpr float kIcon = 3.0f;

// Straight `over` laid on opaque `under`.
Color Over(Color under, Color over) {
    const float a = over.a;
    return {under.r + (over.r - under.r) * a, under.g + (over.g - under.g) * a, under.b + (over.b - under.b) * a};
}

// Where a label sits on a sprite: a vertical run through its middle, in fractions of the
// sprite's box, across the height its capitals take (about seven tenths of the font's size,
// centred in the box).
struct Under {
    const char* sprite = nullptr;
    float x = 0.5f;
    float y0 = 0.4f, y1 = 0.6f;
};

struct Pair {
    const char* text;
    Color SkinData::*colour;
    std::vector<Color SkinData::*> backgrounds;
    Under under;
};

const std::vector<Pair>& Pairs() {
    static const Under kWideFace{"ui_button_wide", 0.5f, 0.34f, 0.66f};
    static const Under kVideoFace{"ui_button_video_small", 0.62f, 0.36f, 0.64f};
    static const std::vector<Pair> pairs = {
        {"header: the score", &SkinData::gameplayTextColor, {&SkinData::baseColor}, {}},
        {"header and home: the coin counter",
         &SkinData::coinTextColor,
         {&SkinData::pillColor},
         {"ui_pill", 0.5f, 0.3f, 0.7f}},
        {"power-ups: prices and the undo stock", &SkinData::powerUpQtyTextColor, {&SkinData::powerUpQtyBgColor}, {}},
        {"home: the best score", &SkinData::bestScoreTextColor, {&SkinData::baseColor}, {}},
        {"home: PLAY", &SkinData::buttonTextColor, {&SkinData::buttonColor}, {"ui_button_play", 0.55f, 0.34f, 0.66f}},
        {"video offers: +25, FREE, x2, OPEN",
         &SkinData::videoButtonTextColor,
         {&SkinData::videoButtonColor},
         kVideoFace},
        {"game over: REVIVE",
         &SkinData::videoButtonTextColor,
         {&SkinData::videoButtonColor},
         {"ui_button_revive", 0.62f, 0.37f, 0.63f}},
        {"popups: the titles on their ribbons",
         &SkinData::buttonTextColor,
         {&SkinData::buttonColor},
         {"ui_ribbon", 0.5f, 0.3f, 0.7f}},
        {"popups: RESUME, CONTINUE, COLLECT, OK, GET, RETRY",
         &SkinData::buttonTextColor,
         {&SkinData::buttonColor},
         kWideFace},
        {"popups: their texts", &SkinData::panelTextColor, {&SkinData::panelColor}, {"ui_panel", 0.5f, 0.2f, 0.8f}},
        {"welcome back: NEW GAME", &SkinData::pillTextColor, {&SkinData::pillColor}, {"ui_pill", 0.5f, 0.3f, 0.7f}},
        {"game over: the score",
         &SkinData::gameOverScoreTextColor,
         {&SkinData::panelColor},
         {"ui_card", 0.5f, 0.2f, 0.4f}},
        {"game over: the best score",
         &SkinData::bestScoreTextColor,
         {&SkinData::panelColor},
         {"ui_card", 0.5f, 0.35f, 0.45f}},
        {"surprise box: the amount on the card",
         &SkinData::panelTextColor,
         {&SkinData::prizeCardColor},
         {"ui_prize_card", 0.5f, 0.68f, 0.86f}},
    };
    return pairs;
}

class Contrast : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int s = 0; s < content::kSkinCount; ++s)
            sheets_.push_back(content::BuildArtAtlas(content::Skin(s), {89.0f, 0.5f}));
    }
    static const engine::Atlas& Sheet(int skin) { return sheets_[static_cast<size_t>(skin)]; }

    // The worst contrast between `text` and the opaque pixels of the run `under` describes.
    static float WorstOnSheet(int skin, const Under& under, Color text) {
        const engine::Atlas& sheet = Sheet(skin);
        const engine::AtlasRegion* r = sheet.Find(under.sprite);
        EXPECT_NE(r, nullptr) << under.sprite;
        if (r == nullptr) return 0.0f;
        float worst = 21.0f;
        const int x = r->x + static_cast<int>(under.x * static_cast<float>(r->w));
        for (int y = r->y + static_cast<int>(under.y0 * static_cast<float>(r->h));
             y <= r->y + static_cast<int>(under.y1 * static_cast<float>(r->h)); ++y) {
            const std::size_t i = (static_cast<std::size_t>(y) * sheet.width + x) * 4;
            if (sheet.rgba[i + 3] < 250) continue;  // the label only sits on the sprite's face
            const Color px{sheet.rgba[i] / 255.0f, sheet.rgba[i + 1] / 255.0f, sheet.rgba[i + 2] / 255.0f};
            worst = std::min(worst, content::ContrastRatio(text, px));
        }
        return worst;
    }

    static std::vector<engine::Atlas> sheets_;
};

std::vector<engine::Atlas> Contrast::sheets_;

TEST_F(Contrast, EveryTextReadsOnWhatLiesBehindItInBothSkins) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinData& skin = content::SkinAsset(s);
        for (const Pair& p : Pairs()) {
            SCOPED_TRACE(skin.skinName + ", " + p.text);
            const Color text = skin.*p.colour;
            for (Color SkinData::*bg : p.backgrounds) EXPECT_GE(content::ContrastRatio(text, skin.*bg), kText);
            if (p.under.sprite != nullptr) {
                EXPECT_GE(WorstOnSheet(s, p.under, text), kText) << "on " << p.under.sprite;
            }
        }
    }
}

// The veil of the game-over screen darkens whatever the game shows under it, from its lightest
// to its darkest colour.
TEST_F(Contrast, TapToContinueReadsOnTheVeilOverAnything) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinData& skin = content::SkinAsset(s);
        SCOPED_TRACE(skin.skinName);
        for (Color under : {Color::white(), Color{0.0f, 0.0f, 0.0f}, skin.baseColor, skin.hexColor[2]}) {
            EXPECT_GE(content::ContrastRatio(skin.tapToContinueTextColor, Over(under, skin.gameOverColor)), kText);
        }
    }
}

// The combo text rises over the board, any tile and the bomb. Its fill is drawn inside a rim of
// its outline colour, so its letters read where either of the two stands out from what is
// behind them, as long as the fill stands out from the rim.
TEST_F(Contrast, TheComboTextReadsOverTheBoardAndEveryTile) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinData& skin = content::SkinAsset(s);
        SCOPED_TRACE(skin.skinName);
        EXPECT_GE(content::ContrastRatio(skin.comboTextColor, skin.comboOutlineColor), kText);
        std::vector<std::pair<std::string, Color>> behind = {
            {"the board", skin.hexGridBgColor}, {"the background", skin.baseColor}, {"a bomb", skin.hexColorBomb}};
        for (int n = 1; n <= SkinData::hexNumbers; ++n)
            behind.emplace_back("a " + std::to_string(n), skin.hexColor[n - 1]);
        for (const auto& [what, colour] : behind) {
            const float fill = content::ContrastRatio(skin.comboTextColor, colour);
            const float rim = content::ContrastRatio(skin.comboOutlineColor, colour);
            EXPECT_GE(std::max(fill, rim), kText) << "over " << what << ": fill " << fill << ", rim " << rim;
        }
    }
}

TEST_F(Contrast, EveryTileNumberReadsOnItsTile) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinData& skin = content::SkinAsset(s);
        for (int n = 1; n <= SkinData::hexNumbers; ++n) {
            SCOPED_TRACE(skin.skinName + ", a " + std::to_string(n));
            const size_t i = static_cast<size_t>(n - 1);
            EXPECT_GE(content::ContrastRatio(skin.hexNumberColor[i], skin.hexColor[i]), kTileNumber);
        }
    }
}

// The colours the table checks are the ones the sheet paints: the middle of each background.
TEST_F(Contrast, TheBackgroundsOfTheTableAreWhatTheSheetPaints) {
    struct Sample {
        const char* sprite;
        float x, y;
        Color SkinData::*colour;
    };
    const Sample samples[] = {{"ui_pill", 0.5f, 0.6f, &SkinData::pillColor},
                              {"ui_panel", 0.5f, 0.5f, &SkinData::panelColor},
                              {"ui_card", 0.5f, 0.5f, &SkinData::panelColor},
                              {"ui_button_wide", 0.5f, 0.45f, &SkinData::buttonColor},
                              {"ui_button_video_small", 0.62f, 0.5f, &SkinData::videoButtonColor},
                              {"ui_prize_card", 0.5f, 0.9f, &SkinData::prizeCardColor}};
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinData& skin = content::SkinAsset(s);
        for (const Sample& sample : samples) {
            SCOPED_TRACE(skin.skinName + ", " + sample.sprite);
            const engine::Atlas& sheet = Sheet(s);
            const engine::AtlasRegion* r = sheet.Find(sample.sprite);
            ASSERT_NE(r, nullptr);
            const std::size_t i =
                (static_cast<std::size_t>(r->y + static_cast<int>(sample.y * static_cast<float>(r->h))) * sheet.width +
                 (r->x + static_cast<int>(sample.x * static_cast<float>(r->w)))) *
                4;
            const Color want = skin.*sample.colour;
            const float off = std::abs(sheet.rgba[i] / 255.0f - want.r) +
                              std::abs(sheet.rgba[i + 1] / 255.0f - want.g) +
                              std::abs(sheet.rgba[i + 2] / 255.0f - want.b);
            EXPECT_LT(off, 0.12f);
        }
    }
}

// ---- icons ---------------------------------------------------------------------------------

// The pictures a player looks for to act: every glyph (the header's, the home screen's, the
// power-ups', the popups'), and the surprise box, empty, filling and full.
bool IsIcon(const std::string& sprite) {
    return sprite.rfind("ui_icon_", 0) == 0 || sprite.rfind("ui_gift_box", 0) == 0;
}

// A colour of a picture in the sheet, read at a point of the canvas (units, origin bottom left)
// through the rectangle it was drawn in; clear outside it.
Color SheetPixel(const engine::Atlas& sheet, const engine::ui::Image& image, engine::Vector2 at) {
    const engine::Rect& r = image.GetComponent<engine::RectTransform>()->drawnRect;
    if (image.sprite == nullptr) return r.Contains(at) ? image.color : Color::clear();
    const engine::AtlasRegion* region = sheet.Find(image.sprite->name);
    if (region == nullptr || !r.Contains(at)) return Color::clear();
    const float u = (at.x - r.x) / r.width, v = (r.y + r.height - at.y) / r.height;
    const int x = region->x + std::min(region->w - 1, static_cast<int>(u * static_cast<float>(region->w)));
    const int y = region->y + std::min(region->h - 1, static_cast<int>(v * static_cast<float>(region->h)));
    const std::size_t i = (static_cast<std::size_t>(y) * sheet.width + x) * 4;
    return {sheet.rgba[i] / 255.0f * image.color.r, sheet.rgba[i + 1] / 255.0f * image.color.g,
            sheet.rgba[i + 2] / 255.0f * image.color.b, sheet.rgba[i + 3] / 255.0f * image.color.a};
}

// What the screen shows at `at` under `o`: the pictures of its parents, each over the next one
// up, over the camera's background.
Color Behind(const engine::Atlas& sheet, const engine::GameObject* o, engine::Vector2 at, Color screen) {
    std::vector<const engine::ui::Image*> layers;
    for (const engine::Transform* t = o->transform().parent(); t != nullptr; t = t->parent()) {
        if (const auto* image = t->gameObject()->GetComponent<engine::ui::Image>()) layers.push_back(image);
    }
    Color c = screen;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) c = Over(c, SheetPixel(sheet, **it, at));
    return c;
}

// An icon is found by its shape: the share of its outline (its solid pixels next to where it
// ends, its antialiased rim and soft shadow left out) that stands out 3 : 1 from what lies
// right behind each.
float OutlineThatStandsOut(const engine::Atlas& sheet, const engine::ui::Image& icon, Color screen) {
    const engine::AtlasRegion* region = sheet.Find(icon.sprite->name);
    if (region == nullptr) return 0.0f;
    auto alpha = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= region->w || y >= region->h) return 0;
        return sheet.rgba[(static_cast<std::size_t>(region->y + y) * sheet.width + region->x + x) * 4 + 3];
    };
    const engine::Rect& r = icon.GetComponent<engine::RectTransform>()->drawnRect;
    int outline = 0, standing = 0;
    for (int y = 0; y < region->h; ++y) {
        for (int x = 0; x < region->w; ++x) {
            if (alpha(x, y) < 230) continue;
            constexpr int kReach = 2;  // sheet pixels: the band along the edge
            if (alpha(x - kReach, y) >= 128 && alpha(x + kReach, y) >= 128 && alpha(x, y - kReach) >= 128 &&
                alpha(x, y + kReach) >= 128) {
                continue;
            }
            const engine::Vector2 at{
                r.x + (static_cast<float>(x) + 0.5f) / static_cast<float>(region->w) * r.width,
                r.y + r.height - (static_cast<float>(y) + 0.5f) / static_cast<float>(region->h) * r.height};
            const Color under = Behind(sheet, icon.gameObject(), at, screen);
            ++outline;
            if (content::ContrastRatio(Over(under, SheetPixel(sheet, icon, at)), under) >= kIcon) ++standing;
        }
    }
    return outline > 0 ? static_cast<float>(standing) / static_cast<float>(outline) : 0.0f;
}

struct IconView {
    const char* what;
    bool inGame;  // from a game in progress, resumed; else from the home screen
    std::function<void(testing_support::GameRun&)> open;
};

tazzle::SurpriseBoxController& Box(testing_support::GameRun& run) {
    return *run.engine().Find("Canvas")->GetComponentInChildren<tazzle::SurpriseBoxController>();
}

const IconView kIconViews[] = {
    {"home", false, [](testing_support::GameRun&) {}},
    {"settings", false, [](testing_support::GameRun& run) { ASSERT_TRUE(run.Click("SettingsButton")); }},
    {"in play, the box empty", true, [](testing_support::GameRun&) {}},
    {"in play, the box half full", true, [](testing_support::GameRun& run) { Box(run).Refresh(250); }},
    {"in play, the box full", true, [](testing_support::GameRun& run) { Box(run).Refresh(500); }},
    {"pause", true, [](testing_support::GameRun& run) { ASSERT_TRUE(run.Click("PauseButton")); }},
    {"no internet", true,
     [](testing_support::GameRun& run) { run.panels().ShowWarningPanel(tazzle::WarningTypes::NoInternet); }},
    {"game over", true, [](testing_support::GameRun& run) { run.game().GameOver(); }},
};

TEST(IconContrast, EveryIconStandsOutFromWhatLiesBehindItInBothSkins) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const engine::Atlas sheet = content::BuildArtAtlas(content::Skin(s), {89.0f, 0.5f});
        for (const IconView& view : kIconViews) {
            SCOPED_TRACE(std::string(content::Skin(s).name) + ", " + view.what);
            testing_support::Device device;
            // A game to resume has a tile on the board, so that the power-ups can be pressed, and
            // undo charges, so that the undo shows its stock.
            auto stored = [s](engine::PrefsStore& p) {
                p.SetInt(tazzle::SkinManager::PrefsSelectedSkinIndex, s);
                p.SetInt(tazzle::model::Keys::UndoStock, 2);
            };
            if (view.inGame) {
                testing_support::StoredGameInProgress(device, testing_support::BoardText({{3, 14, 1}}), "1,2,3",
                                                      stored);
            } else {
                testing_support::Stored(device, stored);
            }
            testing_support::GameRun run(device, 1, true, 540, 960);
            if (view.inGame) {
                ASSERT_TRUE(run.Click("ResumeButton"));
            }
            view.open(run);
            run.Step(40);  // every opening animation has played
            const Color screen = engine::Camera::main()->backgroundColor;
            std::vector<engine::ui::Image*> images;
            run.engine().Find("Canvas")->GetComponentsInChildren(images);
            int checked = 0;
            for (const engine::ui::Image* image : images) {
                if (!image->gameObject()->activeInHierarchy() || image->sprite == nullptr) continue;
                if (!IsIcon(image->sprite->name)) continue;
                const engine::Rect& r = image->GetComponent<engine::RectTransform>()->drawnRect;
                if (r.width <= 0.0f || r.height <= 0.0f) continue;
                ++checked;
                // Each picture is taken whole, as if no mask cut it and no group faded it: a
                // control faded while it cannot be pressed is meant to recede.
                const float share = OutlineThatStandsOut(sheet, *image, screen);
                EXPECT_GE(share, 0.5f) << image->gameObject()->transform().parent()->gameObject()->name << "/"
                                       << image->gameObject()->name << " (" << image->sprite->name << "): only "
                                       << share * 100.0f << " % of its outline stands out " << kIcon << " : 1";
            }
            EXPECT_GT(checked, 0);
        }
    }
}

}  // namespace
