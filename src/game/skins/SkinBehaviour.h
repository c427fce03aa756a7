// The small components that make an element follow the skin: each names the entry of the skin
// it takes, applies it when it wakes, and again at every switch while it lives.
//
// The numbers of the three enumerations are stored with the elements that carry them, so they
// never change; entries the game needed beyond the first ones were added after them.
#pragma once

#include <optional>

#include "engine/Component.h"
#include "game/skins/SkinData.h"

namespace engine {
struct Sprite;
}

namespace tazzle {

// For SkinImage, on a user-interface image: a sprite entry sets the image's sprite, a colour
// entry its colour.
enum class ImageType : int {
    Logo = 0,               // sprite logo
    SkinChangeButton = 1,   // sprite skinChangeButton
    PlayButton = 2,         // sprite playButton
    SettingsButton = 3,     // sprite settingsButton
    RateButton = 4,         // sprite rateButton
    LeaderboardButton = 5,  // sprite leaderboardButton
    // 6 is reserved: no element carries it.
    RV25CoinsButton = 7,  // sprite rv25CoinsButton
    PauseButton = 8,      // colour gameplayTextColor
    GamePlayButton = 9,   // colour gameplayButtonColor
    UndoPrice = 10,       // colour gameplayTextColor
    // 11 is reserved: no element carries it.
    HomePanel = 12,      // colour baseColor
    GameOverPanel = 13,  // colour gameOverColor
    HammerAnim = 14,     // colour hammerAnimColor
    ReviveButton = 15,   // sprite reviveButton
    Number0 = 16,        // sprites number0 .. number5
    Number1 = 17,
    Number2 = 18,
    Number3 = 19,
    Number4 = 20,
    Number5 = 21,
    RetryButton = 22,      // sprite retryButton
    ShareButton = 23,      // sprite shareButton
    PowerUpQtyBg = 24,     // colour powerUpQtyBgColor
    RoundButton = 25,      // sprite roundButton
    WideButton = 26,       // sprite wideButton
    VideoButton = 27,      // sprite videoButton
    Pill = 28,             // sprite pill
    Panel = 29,            // sprite panel
    Card = 30,             // sprite card
    Ribbon = 31,           // sprite ribbon
    CoinIcon = 32,         // sprite coinIcon
    GiftBox = 33,          // sprite giftBox
    PrizeCard = 34,        // sprite prizeCard
    BoxOpen = 35,          // sprite boxOpen
    BoxOpenWithCard = 36,  // sprite boxOpenWithCard
    BonusCoins = 37,       // sprite bonusCoins
    BonusUndo = 38,        // sprite bonusUndo
    UnhappyFace = 39,      // sprite unhappyFace
    CloseIcon = 40,        // colour closeIconColor
    CoinPlus = 41,         // colour coinTextColor: the plus on a coin counter
    PowerUpQtyIcon = 42,   // colour powerUpQtyTextColor: the camera on a video badge
    TutorialHand = 43,     // sprite tutorialHand
    EmptyGiftBox = 44,     // sprite emptyGiftBox: the surprise box while it fills
};

// For SkinSprite, on a world sprite: a sprite entry sets the renderer's sprite, a colour entry
// its tint (the alpha it has faded to stays).
enum class SpriteTypes : int {
    HexGridBg = 0,      // colour hexGridBgColor
    RotateControl = 1,  // colour hexGridBgColor
    Hex1 = 2,           // sprites hex1 .. hex9 (value - 1 is the number)
    Hex9 = 10,
    HexBomb = 11,    // sprite hexBomb
    HexColor1 = 12,  // colours hexColor1 .. hexColor9
    HexColor9 = 20,
    HexShadow1 = 21,  // sprites hexShadow1 .. hexShadow9
    HexShadow9 = 29,
    HammerX = 30,        // colour hammerXColor
    ReplaceAnimBg = 31,  // colour gameplayButtonColor
    HexColorBomb = 32,   // colour hexColorBomb
    Connector1 = 33,     // sprites connector of 1 .. 9
    Connector9 = 41,
    ConnectorBomb = 42,  // sprite connectorBomb
    BombFlash = 43,      // sprite bombFlash
    BombRing = 44,       // sprite bombRing
    RotateArrows = 45,   // sprite rotateArrows
};

// For SkinText, on a user-interface text: sets the text's colour.
enum class TextTypes : int {
    CoinText = 0,       // coinTextColor
    BestScoreText = 1,  // bestScoreTextColor
    GameplayText = 2,   // gameplayTextColor
    ComboText = 3,      // comboTextColor, and comboOutlineColor for its rim
    // 4 is reserved: no element carries it.
    TapToContinueText = 5,  // tapToContinueTextColor
    GameOverScoreText = 6,  // gameOverScoreTextColor
    PowerUpQtyText = 7,     // powerUpQtyTextColor
    PanelText = 8,          // panelTextColor
    ButtonText = 9,         // buttonTextColor
    VideoButtonText = 10,   // videoButtonTextColor
    PillText = 11,          // pillTextColor
};

constexpr SpriteTypes HexSprite(int number) {
    return static_cast<SpriteTypes>(static_cast<int>(SpriteTypes::Hex1) + number - 1);
}
constexpr SpriteTypes HexColorSprite(int number) {
    return static_cast<SpriteTypes>(static_cast<int>(SpriteTypes::HexColor1) + number - 1);
}
constexpr SpriteTypes HexShadowSprite(int number) {
    return static_cast<SpriteTypes>(static_cast<int>(SpriteTypes::HexShadow1) + number - 1);
}
constexpr SpriteTypes ConnectorSprite(int number) {
    return static_cast<SpriteTypes>(static_cast<int>(SpriteTypes::Connector1) + number - 1);
}

// The entries of a skin, by kind: the sprite's name, or the colour; empty for a value outside
// the tables or of the other sort.
const SpriteName* SpriteEntry(const SkinData& skin, ImageType type);
std::optional<engine::Color> ColorEntry(const SkinData& skin, ImageType type);
const SpriteName* SpriteEntry(const SkinData& skin, SpriteTypes type);
std::optional<engine::Color> ColorEntry(const SkinData& skin, SpriteTypes type);
std::optional<engine::Color> ColorEntry(const SkinData& skin, TextTypes type);

class SkinBehaviour : public engine::Component {
public:
    // Joins the skin manager's list, then takes the selected skin at once: an element made
    // after a switch looks like the rest from its first frame.
    void Awake() override;
    // Applies the selected skin's entry to this element; the base has none.
    virtual void OnSkin() {}
    void OnDestroy() override;

protected:
    // The skin in use, or null while no manager is up (nothing to apply then).
    static const SkinData* Selected();
};

class SkinImage final : public SkinBehaviour {
public:
    explicit SkinImage(ImageType type = ImageType::Logo) : imageType(type) {}
    ImageType imageType;
    // An image keeps its size in proportion to its sprite's natural size: one drawn at the
    // natural size takes the new sprite's, and one laid out at another size (a round button
    // drawn smaller, a card whose height follows the screen) keeps its layout.
    void OnSkin() override;
};

class SkinSprite final : public SkinBehaviour {
public:
    explicit SkinSprite(SpriteTypes type = SpriteTypes::HexGridBg) : spriteType(type) {}
    SpriteTypes spriteType;
    void OnSkin() override;
};

class SkinText final : public SkinBehaviour {
public:
    explicit SkinText(TextTypes type = TextTypes::GameplayText) : textType(type) {}
    TextTypes textType;
    void OnSkin() override;
};

}  // namespace tazzle
