#include "content/SkinAssets.h"

#include <string>

#include "content/art/SkinPalette.h"
#include "game/skins/SkinManager.h"

namespace content {

using tazzle::SkinData;

namespace {

SkinData FromPalette(const SkinPalette& p) {
    SkinData s;
    s.skinName = std::string(p.name);
    s.baseColor = p.background;
    s.logo = "ui_logo";
    s.gameOverColor = p.gameOverVeil;
    // The round buttons share one sprite: what sets them apart is the white icon on each.
    s.skinChangeButton = "ui_button_round";
    s.playButton = "ui_button_play";
    s.settingsButton = "ui_button_round";
    s.rateButton = "ui_button_round";
    s.leaderboardButton = "ui_button_round";
    s.shareButton = "ui_button_round";
    s.rv25CoinsButton = "ui_button_video_small";
    s.retryButton = "ui_button_wide";
    s.reviveButton = "ui_button_revive";
    for (int d = 0; d < SkinData::countdownDigits; ++d)
        s.number[static_cast<size_t>(d)] = "ui_digit_" + std::to_string(d);
    s.gameplayButtonColor = p.gameplayButton;
    s.powerUpQtyBgColor = p.accent;
    s.coinTextColor = p.pillText;  // the counters are pills
    s.bestScoreTextColor = p.gameplayText;
    s.gameplayTextColor = p.gameplayText;
    s.comboTextColor = p.comboText;
    s.gameOverScoreTextColor = p.panelText;  // on the card
    s.tapToContinueTextColor = p.veilText;
    s.powerUpQtyTextColor = p.accentText;
    s.hexGridBgColor = p.boardBackground;
    // The marks are white over a dark rim of their own, which reads on every tile of both skins.
    s.hammerXColor = engine::Color::white();
    s.hammerAnimColor = p.gameplayText;
    for (int n = 1; n <= SkinData::hexNumbers; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        s.hex[i] = "tile_" + std::to_string(n);
        s.hexColor[i] = p.TileColor(n);
        s.hexShadow[i] = "shadow_" + std::to_string(n);
        s.connector[i] = "connector_" + std::to_string(n);
        s.hexNumberColor[i] = p.NumberColor(n);
    }
    s.hexBomb = "tile_bomb";

    s.panelTextColor = p.panelText;
    s.buttonTextColor = p.accentText;
    s.videoButtonTextColor = p.reviveText;
    s.pillTextColor = p.pillText;
    s.comboOutlineColor = p.comboOutline;
    // White on the round button, as every other glyph there; the text colour is too dark on the
    // day skin's button to be found.
    s.closeIconColor = engine::Color::white();
    s.hexColorBomb = p.TileColor(kBombNumber);
    s.roundButton = "ui_button_round";
    s.wideButton = "ui_button_wide";
    s.videoButton = "ui_button_video_small";
    s.pill = "ui_pill";
    s.panel = "ui_panel";
    s.card = "ui_card";
    s.ribbon = "ui_ribbon";
    s.coinIcon = "ui_icon_coin";
    s.giftBox = "ui_gift_box";
    s.emptyGiftBox = "ui_gift_box_empty";
    s.prizeCard = "ui_prize_card";
    s.boxOpen = "ui_box_open";
    s.boxOpenWithCard = "ui_box_open_card";
    s.bonusCoins = "ui_bonus_coins";
    s.bonusUndo = "ui_bonus_undo";
    s.unhappyFace = "ui_unhappy";
    s.tutorialHand = "ui_hand";
    s.connectorBomb = "connector_" + std::to_string(kBombNumber);
    s.bombFlash = "blast_flash";
    s.bombRing = "blast_ring";
    s.rotateArrows = "rotate_ring";

    s.panelColor = p.panel;
    s.pillColor = p.pill;
    s.buttonColor = p.accent;
    s.videoButtonColor = p.revive;
    // The bottom of the card's face, where its amount is written.
    s.prizeCardColor = p.PrizeCardFace();
    return s;
}

}  // namespace

const std::vector<SkinData>& SkinAssets() {
    // A local static is initialised once, on the first call, and nothing changes the vector
    // afterwards. Growing or reordering it later would break references already handed out.
    static const std::vector<SkinData> skins = [] {
        std::vector<SkinData> all;
        for (int i = 0; i < kSkinCount; ++i) all.push_back(FromPalette(Skin(i)));
        return all;
    }();
    return skins;
}

const SkinData& SkinAsset(int index) {
    const std::vector<SkinData>& all = SkinAssets();
    // The index is checked while still signed, so -1 is caught before the cast could turn it into
    // a huge number. With two skins, 1 gives the second record, while -1 and 2 both give slot 0.
    // That slot must exist, so kSkinCount has to be at least 1.
    return all[index >= 0 && index < static_cast<int>(all.size()) ? static_cast<size_t>(index) : 0];
}

const SkinData& StoredSkinAsset() { return SkinAsset(tazzle::SkinManager::StoredSkinIndex()); }

}  // namespace content
