/*
 * Looks up a type's sprite name or colour in a skin and paints it onto an interface image, a world
 * sprite or a text. The lookup functions hold the mapping; the components at the end ask them and
 * treat an empty answer as "leave this as it is". A component registers with the skin manager on
 * waking and paints itself at once, and unregisters when destroyed. Painting reads the selected
 * skin afresh, and does nothing when there is no skin or the element lacks the component to paint.
 */
#include "game/skins/SkinBehaviour.h"

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "game/skins/SkinManager.h"

namespace tazzle {

using engine::Color;

namespace {

// Value `type` in [first, first + count): its index, else -1.
template <class E>
int IndexIn(E type, E first, int count) {
    // Number3 is 19 and Number0 is 16, so the index is 3; Logo, at 0, gives -16 and so -1.
    const int i = static_cast<int>(type) - static_cast<int>(first);
    return i >= 0 && i < count ? i : -1;
}

}  // namespace

// The pointer leads into the skin passed in, so it must not outlive that skin. Countdown digits
// are found by arithmetic, which needs their enumerators to stay consecutive and in the order of
// the array.
const SpriteName* SpriteEntry(const SkinData& skin, ImageType type) {
    if (int i = IndexIn(type, ImageType::Number0, SkinData::countdownDigits); i >= 0) {
        return &skin.number[static_cast<size_t>(i)];
    }
    switch (type) {
        case ImageType::Logo:
            return &skin.logo;
        case ImageType::SkinChangeButton:
            return &skin.skinChangeButton;
        case ImageType::PlayButton:
            return &skin.playButton;
        case ImageType::SettingsButton:
            return &skin.settingsButton;
        case ImageType::RateButton:
            return &skin.rateButton;
        case ImageType::LeaderboardButton:
            return &skin.leaderboardButton;
        case ImageType::RV25CoinsButton:
            return &skin.rv25CoinsButton;
        case ImageType::ReviveButton:
            return &skin.reviveButton;
        case ImageType::RetryButton:
            return &skin.retryButton;
        case ImageType::ShareButton:
            return &skin.shareButton;
        case ImageType::RoundButton:
            return &skin.roundButton;
        case ImageType::WideButton:
            return &skin.wideButton;
        case ImageType::VideoButton:
            return &skin.videoButton;
        case ImageType::Pill:
            return &skin.pill;
        case ImageType::Panel:
            return &skin.panel;
        case ImageType::Card:
            return &skin.card;
        case ImageType::Ribbon:
            return &skin.ribbon;
        case ImageType::CoinIcon:
            return &skin.coinIcon;
        case ImageType::GiftBox:
            return &skin.giftBox;
        case ImageType::EmptyGiftBox:
            return &skin.emptyGiftBox;
        case ImageType::TutorialHand:
            return &skin.tutorialHand;
        case ImageType::PrizeCard:
            return &skin.prizeCard;
        case ImageType::BoxOpen:
            return &skin.boxOpen;
        case ImageType::BoxOpenWithCard:
            return &skin.boxOpenWithCard;
        case ImageType::BonusCoins:
            return &skin.bonusCoins;
        case ImageType::BonusUndo:
            return &skin.bonusUndo;
        case ImageType::UnhappyFace:
            return &skin.unhappyFace;
        default:
            // Colour types such as HomePanel end here, as do the reserved numbers 6 and 11.
            return nullptr;
    }
}

// Some types share an entry: changing gameplayTextColor recolours both the pause button and the
// undo price.
std::optional<Color> ColorEntry(const SkinData& skin, ImageType type) {
    switch (type) {
        case ImageType::PauseButton:
            return skin.gameplayTextColor;
        case ImageType::GamePlayButton:
            return skin.gameplayButtonColor;
        case ImageType::UndoPrice:
            return skin.gameplayTextColor;
        case ImageType::HomePanel:
            return skin.baseColor;
        case ImageType::GameOverPanel:
            return skin.gameOverColor;
        case ImageType::HammerAnim:
            return skin.hammerAnimColor;
        case ImageType::PowerUpQtyBg:
            return skin.powerUpQtyBgColor;
        case ImageType::CloseIcon:
            return skin.closeIconColor;
        case ImageType::CoinPlus:
            return skin.coinTextColor;
        case ImageType::PowerUpQtyIcon:
            return skin.powerUpQtyTextColor;
        default:
            // Empty rather than a default colour, so that an image which takes a sprite keeps the
            // colour it already has.
            return std::nullopt;
    }
}

const SpriteName* SpriteEntry(const SkinData& skin, SpriteTypes type) {
    constexpr int n = SkinData::hexNumbers;
    // The ranges are tested before the switch because the numbers between their named ends have no
    // enumerator to use as a case. HexSprite(4) is 2 + 4 - 1 = 5, which gives index 3, the entry
    // for number 4. A tenth number would make this range reach 11, which is HexBomb, so the
    // enumeration leaves no room for hexNumbers to grow past 9.
    if (int i = IndexIn(type, SpriteTypes::Hex1, n); i >= 0) return &skin.hex[static_cast<size_t>(i)];
    if (int i = IndexIn(type, SpriteTypes::HexShadow1, n); i >= 0) return &skin.hexShadow[static_cast<size_t>(i)];
    if (int i = IndexIn(type, SpriteTypes::Connector1, n); i >= 0) return &skin.connector[static_cast<size_t>(i)];
    switch (type) {
        case SpriteTypes::HexBomb:
            return &skin.hexBomb;
        case SpriteTypes::ConnectorBomb:
            return &skin.connectorBomb;
        case SpriteTypes::BombFlash:
            return &skin.bombFlash;
        case SpriteTypes::BombRing:
            return &skin.bombRing;
        case SpriteTypes::RotateArrows:
            return &skin.rotateArrows;
        default:
            return nullptr;
    }
}

std::optional<Color> ColorEntry(const SkinData& skin, SpriteTypes type) {
    // Number 9 is 12 + 9 - 1 = 20, index 8. The bomb's colour lies outside this run, at 32, and
    // has its own case below.
    if (int i = IndexIn(type, SpriteTypes::HexColor1, SkinData::hexNumbers); i >= 0) {
        return skin.hexColor[static_cast<size_t>(i)];
    }
    switch (type) {
        case SpriteTypes::HexGridBg:
            return skin.hexGridBgColor;
        case SpriteTypes::RotateControl:
            // Shares the grid background's entry, so the two change colour together.
            return skin.hexGridBgColor;
        case SpriteTypes::HammerX:
            return skin.hammerXColor;
        case SpriteTypes::ReplaceAnimBg:
            return skin.gameplayButtonColor;
        case SpriteTypes::HexColorBomb:
            return skin.hexColorBomb;
        default:
            return std::nullopt;
    }
}

std::optional<Color> ColorEntry(const SkinData& skin, TextTypes type) {
    switch (type) {
        case TextTypes::CoinText:
            return skin.coinTextColor;
        case TextTypes::BestScoreText:
            return skin.bestScoreTextColor;
        case TextTypes::GameplayText:
            return skin.gameplayTextColor;
        case TextTypes::ComboText:
            return skin.comboTextColor;
        case TextTypes::TapToContinueText:
            return skin.tapToContinueTextColor;
        case TextTypes::GameOverScoreText:
            return skin.gameOverScoreTextColor;
        case TextTypes::PowerUpQtyText:
            return skin.powerUpQtyTextColor;
        case TextTypes::PanelText:
            return skin.panelTextColor;
        case TextTypes::ButtonText:
            return skin.buttonTextColor;
        case TextTypes::VideoButtonText:
            return skin.videoButtonTextColor;
        case TextTypes::PillText:
            return skin.pillTextColor;
        default:
            // Reached by the reserved number 4 too; the text then keeps its colour.
            return std::nullopt;
    }
}

// ---- the components ---------------------------------------------------------------------------

void SkinBehaviour::Awake() {
    // A subclass with an Awake of its own has to call this one, or it misses later switches. The
    // OnSkin call is virtual and reaches the subclass's version.
    SkinManager::Register(this);
    OnSkin();
}

// Undoes the registration made in Awake, so that a later switch does not reach a destroyed
// element.
void SkinBehaviour::OnDestroy() { SkinManager::Unregister(this); }

const SkinData* SkinBehaviour::Selected() {
    const SkinManager* manager = SkinManager::Instance;
    // The list is checked first because an empty one has no skin to select.
    return manager != nullptr && !manager->skinDatas.empty() ? &manager->SelectedSkinData() : nullptr;
}

namespace {

// A sprite entry that names nothing in the sheet leaves the sprite as it was.
const engine::Sprite* Resolve(engine::Engine& e, const SpriteName* name) {
    // A type without a sprite entry comes in as null and an entry left blank as an empty name;
    // both give null, which callers take as "no change".
    return name != nullptr && !name->empty() ? e.GetSprite(*name) : nullptr;
}

engine::Vector2 NaturalSize(const engine::Sprite& s) { return {s.WorldWidth(), s.WorldHeight()}; }

}  // namespace

void SkinImage::OnSkin() {
    auto* image = GetComponent<engine::ui::Image>();
    const SkinData* skin = Selected();
    if (image == nullptr || skin == nullptr) return;
    // Kept from before the swap, because the resizing below needs the old sprite's natural size.
    const engine::Sprite* before = image->sprite;
    if (const engine::Sprite* sprite = Resolve(engine(), SpriteEntry(*skin, imageType))) image->sprite = sprite;
    if (std::optional<Color> color = ColorEntry(*skin, imageType)) image->color = *color;

    // Stretched images are sized by their parent, and an image without a sprite has no
    // natural size.
    auto* rect = GetComponent<engine::RectTransform>();
    // Colour types leave here as well, since their sprite has not changed, and so does a skin that
    // uses the same sprite.
    if (rect == nullptr || image->sprite == nullptr || image->sprite == before) return;
    // Anchors that differ on either axis count as stretched, and the size is then left alone on
    // both.
    if (rect->anchorMin.x != rect->anchorMax.x || rect->anchorMin.y != rect->anchorMax.y) return;
    const engine::Vector2 natural = NaturalSize(*image->sprite);
    // With no earlier sprite there is no ratio to keep, so the natural size is taken whole.
    if (before == nullptr) {
        rect->sizeDelta = natural;
        return;
    }
    const engine::Vector2 was = NaturalSize(*before);
    // Guards the divisions below; an old sprite with no width or height leaves the layout as it
    // was.
    if (was.x > 0.0f && was.y > 0.0f) {
        // An image laid out 100 wide with a 200-wide sprite becomes 100 * 300 / 200 = 150 when the
        // new sprite is 300 wide, still half its natural size. Width and height use their own
        // ratios, so the new sprite's shape is followed.
        rect->sizeDelta = {rect->sizeDelta.x * natural.x / was.x, rect->sizeDelta.y * natural.y / was.y};
    }
}

void SkinSprite::OnSkin() {
    auto* renderer = GetComponent<engine::SpriteRenderer>();
    const SkinData* skin = Selected();
    if (renderer == nullptr || skin == nullptr) return;
    // Unlike SkinImage, this swaps the sprite without adjusting any size.
    if (const engine::Sprite* sprite = Resolve(engine(), SpriteEntry(*skin, spriteType))) renderer->sprite = sprite;
    // A world sprite fades through its colour's alpha (a hammer mark blinking, a blast dying
    // out): the skin gives the colour, the fade keeps its place.
    if (std::optional<Color> color = ColorEntry(*skin, spriteType))
        renderer->color = color->WithAlpha(renderer->color.a);
}

void SkinText::OnSkin() {
    auto* text = GetComponent<engine::ui::Text>();
    const SkinData* skin = Selected();
    if (text == nullptr || skin == nullptr) return;
    // The colour is replaced whole, alpha included, where SkinSprite keeps the alpha it finds.
    if (std::optional<Color> color = ColorEntry(*skin, textType)) text->color = *color;
    // ColorEntry gives one colour per type, so the combo text's second one is read straight from
    // the skin. A text with no outline width is left without one.
    if (textType == TextTypes::ComboText && text->outlineWidth > 0.0f) text->outlineColor = skin->comboOutlineColor;
}

}  // namespace tazzle
