// The two skins through the real scene: the stored choice, every kind of skinned element
// following a switch, elements made after one, and switches caught in the middle of what
// players do (a popup opening, a combo flying, a retry).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AutoPlayer.h"
#include "content/SkinAssets.h"
#include "content/art/SkinPalette.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Prefs.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/PanelManager.h"
#include "game/skins/SkinBehaviour.h"
#include "game/skins/SkinManager.h"
#include "support/GameFixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using tazzle::ImageType;
using tazzle::SkinBehaviour;
using tazzle::SkinData;
using tazzle::SkinImage;
using tazzle::SkinManager;
using tazzle::SkinSprite;
using tazzle::SkinText;
using tazzle::SpriteTypes;
using tazzle::TextTypes;
using testing_support::Device;
using testing_support::GameRun;

// Valid just while a GameRun is alive: the retry test below finds Instance null once its run has
// gone. Looking it up at each call also means no reference is held over from before a scene
// reload.
SkinManager& Skins() { return *SkinManager::Instance; }

// Depth first, the parent before its children. A callback that returns early leaves just that one
// object; its children are still visited, so leaving out a whole subtree takes a test on the
// ancestors.
void ForEachObject(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (int i = 0; i < o->childCount(); ++i) ForEachObject(o->child(i), fn);
}

void ForEachObject(engine::Engine& e, const std::function<void(GameObject*)>& fn) {
    for (const auto& root : e.roots()) ForEachObject(root.get(), fn);
}

// The live skinned elements of this scene, in the order they joined.
std::vector<SkinBehaviour*> Registered(engine::Engine& e) {
    // The list is static and shared by whatever engines exist, so entries are kept by two tests:
    // the element must still be alive, and it must belong to the engine asked about. Dead entries
    // are dropped silently here, so a test about leftovers has to read the list itself.
    std::vector<SkinBehaviour*> out;
    for (const auto& r : SkinManager::SkinBehaviours) {
        if (SkinBehaviour* b = r.alive.get(); b != nullptr && &b->engine() == &e) out.push_back(b);
    }
    return out;
}

// Whether an element shows what its entry of `skin` says.
::testing::AssertionResult Shows(SkinBehaviour* b, const SkinData& skin) {
    engine::Engine& e = b->engine();
    const std::string where = b->gameObject()->name;
    // A null name means the skin has no sprite for this element, and that passes. Otherwise the
    // pointers are compared, so a sprite counts as right when it is the very object the engine
    // hands out for that name.
    auto sprite = [&](const tazzle::SpriteName* name, const engine::Sprite* actual) -> ::testing::AssertionResult {
        if (name == nullptr || actual == e.GetSprite(*name)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << where << " shows " << (actual ? actual->name : "nothing") << ", not " << *name;
    };
    // No wanted colour passes too. With alphaToo off both sides are set to alpha 1 before
    // comparing: a wanted (1, 1, 1, 1) accepts an actual (1, 1, 1, 0.3), because a sprite or text
    // may be part way through a fade. Images are compared with their alpha.
    auto colour = [&](std::optional<Color> want, Color actual, bool alphaToo) -> ::testing::AssertionResult {
        if (!want) return ::testing::AssertionSuccess();
        if (alphaToo ? actual == *want : actual.WithAlpha(1.0f) == want->WithAlpha(1.0f)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << where << " is (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << "), not ("
               << want->r << ", " << want->g << ", " << want->b << ", " << want->a << ")";
    };
    // The skin component's type decides which drawing component is read, and that one must sit on
    // the same object, since it is used without a null check. The sprite is judged first, so when
    // both are wrong the message names the sprite.
    if (auto* i = dynamic_cast<SkinImage*>(b)) {
        auto* image = b->GetComponent<engine::ui::Image>();
        if (auto r = sprite(tazzle::SpriteEntry(skin, i->imageType), image->sprite); !r) return r;
        return colour(tazzle::ColorEntry(skin, i->imageType), image->color, true);
    }
    if (auto* s = dynamic_cast<SkinSprite*>(b)) {
        auto* renderer = b->GetComponent<engine::SpriteRenderer>();
        if (auto r = sprite(tazzle::SpriteEntry(skin, s->spriteType), renderer->sprite); !r) return r;
        return colour(tazzle::ColorEntry(skin, s->spriteType), renderer->color, false);
    }
    // Texts have no sprite entry, and the outline is not looked at here; the tests on kinds and on
    // the combo text check it themselves.
    if (auto* t = dynamic_cast<SkinText*>(b)) {
        auto* text = b->GetComponent<engine::ui::Text>();
        return colour(tazzle::ColorEntry(skin, t->textType), text->color, false);
    }
    // A new kind of skinned element needs its own branch above. Until it has one it fails here
    // instead of passing unexamined.
    return ::testing::AssertionFailure() << where << ": an element of no known kind";
}

int FailuresShowing(engine::Engine& e, const SkinData& skin) {
    int failures = 0;
    for (SkinBehaviour* b : Registered(e)) {
        // The count goes up for each failing element, but only the first five are reported: with 8
        // wrong elements the log gets 5 messages and the caller gets 8. The order of the condition
        // matters, as the count may rise only after `!r` has held.
        if (auto r = Shows(b, skin); !r && failures++ < 5) ADD_FAILURE() << r.message();
    }
    return failures;
}

Color CameraColour(GameRun& run) { return run.engine().mainCamera()->backgroundColor; }

// ---- the stored choice ---------------------------------------------------------------------

TEST(Skins, AFreshInstallStartsInTheFirstSkinAndTheChoiceIsStoredAtEverySwitch) {
    // The device is declared outside the inner block so that it outlives the first run. What that
    // run stored is then there for the second one.
    Device device;
    {
        GameRun run(device);
        EXPECT_EQ(Skins().selectedSkinIndex, 0);
        EXPECT_EQ(CameraColour(run), content::SkinAsset(0).baseColor);
        EXPECT_EQ(run.backend().uploadCount(), 1) << "one sheet at start";
        EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(0)), 0);
        // Two switches come back to the first skin, and the stored key follows each.
        for (int expected : {1, 0, 1}) {
            // Three switches, an odd number, leave the choice at 1. After an even number the
            // restart below would find 0, which is also what a fresh install shows, and would
            // prove nothing.
            Skins().ChangeSkin();
            EXPECT_EQ(Skins().selectedSkinIndex, expected);
            // The fallback of -1 is neither index, so a key that was never written fails instead
            // of looking like the first skin.
            EXPECT_EQ(run.prefs().GetInt(SkinManager::PrefsSelectedSkinIndex, -1), expected);
            // Addresses are compared, not contents: both accessors must refer into skinDatas
            // itself. With 1 expected, the selected skin is entry 1 and the other is entry 1 - 1 =
            // 0.
            EXPECT_EQ(&Skins().SelectedSkinData(), &Skins().skinDatas[static_cast<size_t>(expected)]);
            EXPECT_EQ(&Skins().NotSelectedSkinData(), &Skins().skinDatas[static_cast<size_t>(1 - expected)]);
            EXPECT_EQ(CameraColour(run), content::SkinAsset(expected).baseColor);
            EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(expected)), 0);
        }
        // One upload at the start and one for each of the three switches: 1 + 3 = 4.
        EXPECT_EQ(run.backend().uploadCount(), 4) << "one sheet per switch, no more";
    }
    // The next start of the app is in the skin last chosen.
    GameRun again(device);
    // The first run ended with its block, so the instance read here belongs to the second, and the
    // 1 can only have come through the device.
    EXPECT_EQ(Skins().selectedSkinIndex, 1);
    EXPECT_EQ(CameraColour(again), content::SkinAsset(1).baseColor);
    EXPECT_EQ(FailuresShowing(again.engine(), content::SkinAsset(1)), 0);
}

TEST(Skins, AStoredIndexOutsideTheTwoStartsInTheFirst) {
    // The first index past the end, the one just below the start, and one far outside. Each gets a
    // device of its own, so no round sees what the one before it stored.
    for (int stored : {2, -1, 1000}) {
        SCOPED_TRACE(stored);
        Device device;
        // Written before the GameRun exists, because the choice is looked at when the game starts.
        testing_support::Stored(
            device, [stored](engine::PrefsStore& p) { p.SetInt(SkinManager::PrefsSelectedSkinIndex, stored); });
        GameRun run(device);
        EXPECT_EQ(Skins().selectedSkinIndex, 0);
        EXPECT_EQ(CameraColour(run), content::SkinAsset(0).baseColor);
        Skins().ChangeSkin();
        // Storing 1 shows that the switch goes on from the corrected index 0 and not from the
        // number that had been stored.
        EXPECT_EQ(run.prefs().GetInt(SkinManager::PrefsSelectedSkinIndex, -1), 1);
    }
}

// ---- every kind of element --------------------------------------------------------------------

// The entries by the numbers the elements store, read from the skin's fields rather than
// through the game's own look-up, so that a renumbered or mismatched entry shows.
struct KindCase {
    // More than a label for the trace: for the numbered runs, such as Hex or Connector, the test
    // picks the skin's array by comparing this text, so the spelling has to match there.
    const char* name;
    // The raw number, cast to the element's enum when the element is made. Writing it out here,
    // without the enum's own names, is what lets a renumbering show up.
    int value;
    // A pointer to the skin's field, so that one case can be read from either skin. Null means the
    // kind has no sprite of its own and must keep the one it was made with, except in the numbered
    // runs, where the name decides.
    const tazzle::SpriteName SkinData::*sprite;
    // Works as the sprite field does: null means the element's own colour must be left alone,
    // again apart from the numbered runs.
    Color SkinData::*colour;
};

std::vector<KindCase> ImageCases() {
    return {{"Logo", 0, &SkinData::logo, nullptr},
            {"SkinChangeButton", 1, &SkinData::skinChangeButton, nullptr},
            {"PlayButton", 2, &SkinData::playButton, nullptr},
            {"SettingsButton", 3, &SkinData::settingsButton, nullptr},
            {"RateButton", 4, &SkinData::rateButton, nullptr},
            {"LeaderboardButton", 5, &SkinData::leaderboardButton, nullptr},
            {"RV25CoinsButton", 7, &SkinData::rv25CoinsButton, nullptr},
            {"PauseButton", 8, nullptr, &SkinData::gameplayTextColor},
            {"GamePlayButton", 9, nullptr, &SkinData::gameplayButtonColor},
            {"UndoPrice", 10, nullptr, &SkinData::gameplayTextColor},
            {"HomePanel", 12, nullptr, &SkinData::baseColor},
            {"GameOverPanel", 13, nullptr, &SkinData::gameOverColor},
            {"HammerAnim", 14, nullptr, &SkinData::hammerAnimColor},
            {"ReviveButton", 15, &SkinData::reviveButton, nullptr},
            {"RetryButton", 22, &SkinData::retryButton, nullptr},
            {"ShareButton", 23, &SkinData::shareButton, nullptr},
            {"PowerUpQtyBg", 24, nullptr, &SkinData::powerUpQtyBgColor},
            {"RoundButton", 25, &SkinData::roundButton, nullptr},
            {"WideButton", 26, &SkinData::wideButton, nullptr},
            {"VideoButton", 27, &SkinData::videoButton, nullptr},
            {"Pill", 28, &SkinData::pill, nullptr},
            {"Panel", 29, &SkinData::panel, nullptr},
            {"Card", 30, &SkinData::card, nullptr},
            {"Ribbon", 31, &SkinData::ribbon, nullptr},
            {"CoinIcon", 32, &SkinData::coinIcon, nullptr},
            {"GiftBox", 33, &SkinData::giftBox, nullptr},
            {"PrizeCard", 34, &SkinData::prizeCard, nullptr},
            {"BoxOpen", 35, &SkinData::boxOpen, nullptr},
            {"BoxOpenWithCard", 36, &SkinData::boxOpenWithCard, nullptr},
            {"BonusCoins", 37, &SkinData::bonusCoins, nullptr},
            {"BonusUndo", 38, &SkinData::bonusUndo, nullptr},
            {"UnhappyFace", 39, &SkinData::unhappyFace, nullptr},
            {"CloseIcon", 40, nullptr, &SkinData::closeIconColor},
            {"CoinPlus", 41, nullptr, &SkinData::coinTextColor},
            {"PowerUpQtyIcon", 42, nullptr, &SkinData::powerUpQtyTextColor},
            {"TutorialHand", 43, &SkinData::tutorialHand, nullptr},
            {"EmptyGiftBox", 44, &SkinData::emptyGiftBox, nullptr}};
}

// Only the single entries stand here. The test fills in 2 to 10, 12 to 20, 21 to 29 and 33 to 41
// from the four runs of nine. HexColorBomb is a colour entry, unlike HexBomb and ConnectorBomb,
// which are sprites.
std::vector<KindCase> SpriteCases() {
    return {{"HexGridBg", 0, nullptr, &SkinData::hexGridBgColor},
            {"RotateControl", 1, nullptr, &SkinData::hexGridBgColor},
            {"HexBomb", 11, &SkinData::hexBomb, nullptr},
            {"HammerX", 30, nullptr, &SkinData::hammerXColor},
            {"ReplaceAnimBg", 31, nullptr, &SkinData::gameplayButtonColor},
            {"HexColorBomb", 32, nullptr, &SkinData::hexColorBomb},
            {"ConnectorBomb", 42, &SkinData::connectorBomb, nullptr},
            {"BombFlash", 43, &SkinData::bombFlash, nullptr},
            {"BombRing", 44, &SkinData::bombRing, nullptr},
            {"RotateArrows", 45, &SkinData::rotateArrows, nullptr}};
}

// Each case needs a colour, since the test asserts one for texts. Number 3, ComboText, is also the
// one whose outline comes from the skin.
std::vector<KindCase> TextCases() {
    return {{"CoinText", 0, nullptr, &SkinData::coinTextColor},
            {"BestScoreText", 1, nullptr, &SkinData::bestScoreTextColor},
            {"GameplayText", 2, nullptr, &SkinData::gameplayTextColor},
            {"ComboText", 3, nullptr, &SkinData::comboTextColor},
            {"TapToContinueText", 5, nullptr, &SkinData::tapToContinueTextColor},
            {"GameOverScoreText", 6, nullptr, &SkinData::gameOverScoreTextColor},
            {"PowerUpQtyText", 7, nullptr, &SkinData::powerUpQtyTextColor},
            {"PanelText", 8, nullptr, &SkinData::panelTextColor},
            {"ButtonText", 9, nullptr, &SkinData::buttonTextColor},
            {"VideoButtonText", 10, nullptr, &SkinData::videoButtonTextColor},
            {"PillText", 11, nullptr, &SkinData::pillTextColor}};
}

// An element of one kind made in the running game, on an object of its own: a picture in a
// colour no skin uses, so that what the skin sets shows, and what it leaves does too.
constexpr Color kUnskinned{0.1f, 0.9f, 0.3f, 0.5f};

GameObject* MakeElement(GameRun& run, const std::string& kind, int value) {
    engine::Engine& e = run.engine();
    GameObject* canvas = e.Find("Canvas");
    // Sprites are made at the root of the scene, images and texts under the Canvas. The name
    // carries just the number, so an image and a text of the same value share it; callers should
    // keep the returned pointer and not search by name.
    GameObject* o =
        e.CreateObject("Element" + std::to_string(value), kind == "sprite" ? nullptr : &canvas->transform());
    if (kind == "image") {
        o->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {64.0f, 64.0f});
        auto* image = o->AddComponent<engine::ui::Image>();
        image->sprite = e.GetSprite("ui_badge");
        image->color = kUnskinned;
        // The skin component goes on last, when the image already has its size, sprite and colour.
        // The new size is worked out from the old sprite, so that sprite has to be there first.
        o->AddComponent<SkinImage>(static_cast<ImageType>(value));
    } else if (kind == "sprite") {
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->sprite = e.GetSprite("coin");
        r->color = kUnskinned;
        o->AddComponent<SkinSprite>(static_cast<SpriteTypes>(value));
    } else {
        // Whatever is neither "image" nor "sprite" ends up here, so a misspelt kind makes a text.
        o->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 80.0f});
        auto* t = o->AddComponent<engine::ui::Text>();
        t->color = kUnskinned;
        // The texts get the same rim width, so the outline check further down depends on the kind
        // alone.
        t->outlineWidth = 4.0f;
        o->AddComponent<SkinText>(static_cast<TextTypes>(value));
    }
    return o;
}

TEST(Skins, EveryKindOfElementTakesItsEntryWhenMadeAndAtEverySwitch) {
    struct Family {
        const char* kind;
        std::vector<KindCase> cases;
    };
    std::vector<Family> families = {{"image", ImageCases()}, {"sprite", SpriteCases()}, {"text", TextCases()}};
    // The numbered runs of the sprite table: faces, colours, shadows, links.
    for (int n = 1; n <= 9; ++n) {
        // Each run starts one after its last number before n is added: n = 1 gives 2, 12, 21 and
        // 33, and n = 9 gives 10, 20, 29 and 41. The look-up in `expected` subtracts the same
        // starts, so the two must change together.
        families[1].cases.push_back({"Hex", 1 + n, nullptr, nullptr});
        families[1].cases.push_back({"HexColor", 11 + n, nullptr, nullptr});
        families[1].cases.push_back({"HexShadow", 20 + n, nullptr, nullptr});
        families[1].cases.push_back({"Connector", 32 + n, nullptr, nullptr});
    }
    for (int d = 0; d < 6; ++d) families[0].cases.push_back({"Number", 16 + d, nullptr, nullptr});

    Device device;
    GameRun run(device);
    std::vector<std::pair<GameObject*, const KindCase*>> made;
    for (const Family& f : families) {
        // The pointers lead into the families' vectors, so no case may be added from here on: a
        // vector that grows could move its cases and leave these dangling.
        for (const KindCase& c : f.cases) made.emplace_back(MakeElement(run, f.kind, c.value), &c);
    }
    run.Step();

    // What each element must show in `skin`: its sprite's name and its colour (rgb; alpha for
    // images only).
    auto expected = [](const KindCase& c, const SkinData& skin) {
        // An empty name stands for "no sprite from the skin". The checks below then expect the
        // placeholder the element was made with, ui_badge for images and coin for sprites.
        std::string sprite;
        std::optional<Color> colour;
        const std::string name = c.name;
        const int v = c.value;
        if (c.sprite != nullptr) sprite = skin.*c.sprite;
        if (c.colour != nullptr) colour = skin.*c.colour;
        // Turns the stored number back into an array index. Hex 2 is index 0 and Hex 10 is index
        // 8; in the same way Connector 41 becomes 41 - 33 = 8 and Number 21 becomes 5.
        if (name == "Hex") sprite = skin.hex[static_cast<size_t>(v - 2)];
        if (name == "HexColor") colour = skin.hexColor[static_cast<size_t>(v - 12)];
        if (name == "HexShadow") sprite = skin.hexShadow[static_cast<size_t>(v - 21)];
        if (name == "Connector") sprite = skin.connector[static_cast<size_t>(v - 33)];
        if (name == "Number") sprite = skin.number[static_cast<size_t>(v - 16)];
        return std::pair{sprite, colour};
    };
    for (int skinIndex : {0, 1, 0}) {
        // The first round makes no switch, so it checks what the elements took on being made. The
        // second checks the change to the other skin, the third that coming back leaves nothing of
        // it behind.
        if (Skins().selectedSkinIndex != skinIndex) Skins().ChangeSkin();
        const SkinData& skin = content::SkinAsset(skinIndex);
        for (const auto& [o, c] : made) {
            SCOPED_TRACE(std::string(c->name) + " (" + std::to_string(c->value) + ") in skin " +
                         std::to_string(skinIndex));
            const auto [sprite, colour] = expected(*c, skin);
            if (auto* image = o->GetComponent<engine::ui::Image>()) {
                EXPECT_EQ(image->sprite, run.engine().GetSprite(sprite.empty() ? "ui_badge" : sprite));
                // Full equality, alpha included: an image with a colour entry gives up the 0.5 it
                // was made with, and one without keeps the whole placeholder colour.
                EXPECT_EQ(image->color, colour.value_or(kUnskinned));
            } else if (auto* r = o->GetComponent<engine::SpriteRenderer>()) {
                EXPECT_EQ(r->sprite, run.engine().GetSprite(sprite.empty() ? "coin" : sprite));
                // A sprite keeps the alpha it has faded to.
                EXPECT_EQ(r->color, colour ? colour->WithAlpha(kUnskinned.a) : kUnskinned);
            } else {
                auto* t = o->GetComponent<engine::ui::Text>();
                ASSERT_TRUE(colour.has_value());
                // The alpha counts here, unlike in Shows. The element was made at 0.5 and nothing
                // is fading it, so it must have the entry's own alpha, where a sprite would have
                // kept its 0.5.
                EXPECT_EQ(t->color, *colour);
                EXPECT_EQ(t->outlineColor, c->value == 3 ? skin.comboOutlineColor : Color::clear())
                    << "only the combo's rim is the skin's";
            }
        }
    }
}

// Values no table has change nothing: a stored element from a newer game stays as it was.
// An image keeps its size to its sprite's natural size: one at the natural size of its old
// sprite takes the new one's, one laid out at another size keeps its proportion to it.
TEST(Skins, AValueOutsideTheTablesKeepsItsSpriteColourAndSize) {
    Device device;
    GameRun run(device);
    // 99 lies beyond the highest number used in the three case lists, 43 for images, 45 for
    // sprites and 11 for texts.
    GameObject* image = MakeElement(run, "image", 99);
    GameObject* sprite = MakeElement(run, "sprite", 99);
    GameObject* text = MakeElement(run, "text", 99);
    run.Step();
    // Two switches, so that each skin is applied once to elements that already exist.
    for (int i = 0; i < 2; ++i) {
        Skins().ChangeSkin();
        EXPECT_EQ(image->GetComponent<engine::ui::Image>()->sprite, run.engine().GetSprite("ui_badge"));
        EXPECT_EQ(image->GetComponent<engine::ui::Image>()->color, kUnskinned);
        EXPECT_EQ(image->GetComponent<engine::RectTransform>()->sizeDelta, (engine::Vector2{64.0f, 64.0f}));
        EXPECT_EQ(sprite->GetComponent<engine::SpriteRenderer>()->sprite, run.engine().GetSprite("coin"));
        EXPECT_EQ(sprite->GetComponent<engine::SpriteRenderer>()->color, kUnskinned);
        EXPECT_EQ(text->GetComponent<engine::ui::Text>()->color, kUnskinned);
    }

    struct Sizing {
        const char* what;
        engine::Vector2 size;
        engine::Vector2 expected;
    };
    // The badge is 64 x 64 at its natural size; the logo 800 x 300.
    for (const Sizing& c : {Sizing{"at the badge's natural size", {64.0f, 64.0f}, {800.0f, 300.0f}},
                            Sizing{"at half of it", {32.0f, 32.0f}, {400.0f, 150.0f}}}) {
        SCOPED_TRACE(c.what);
        GameObject* o = run.engine().CreateObject("Sized", &run.engine().Find("Canvas")->transform());
        o->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, c.size);
        // Size and sprite are set before the skin component is added, because the proportion is
        // taken from them. For the second case 32 / 64 = 0.5, so the logo comes out at 0.5 x 800 =
        // 400 by 0.5 x 300 = 150.
        o->AddComponent<engine::ui::Image>()->sprite = run.engine().GetSprite("ui_badge");
        o->AddComponent<SkinImage>(ImageType::Logo);
        run.Step();
        const engine::Vector2 got = o->GetComponent<engine::RectTransform>()->sizeDelta;
        EXPECT_NEAR(got.x, c.expected.x, 2.0f);
        EXPECT_NEAR(got.y, c.expected.y, 2.0f);
        // One switch per case, so the first element is made in skin 0 and the second in skin 1.
        // The size is then compared exactly with the one measured before, because a proportion
        // applied again at each switch must not make it drift.
        Skins().ChangeSkin();
        EXPECT_EQ(o->GetComponent<engine::RectTransform>()->sizeDelta, got) << "the same sprite keeps its size";
    }
}

// ---- the scene's own elements -------------------------------------------------------------------

// Every text the screens can show, and every picture that is not a white glyph or the notice,
// carries the skin's component: nothing keeps the colours the scene was built with.
TEST(Skins, EveryTextAndSkinnedPictureOfTheScreensCarriesItsComponent) {
    Device device;
    GameRun run(device);
    engine::Engine& e = run.engine();
    // Made by the game as it plays: one of every template, so they are in the scene too.
    tazzle::HexGridManager& board = run.board();
    GameObject* canvas = e.Find("Canvas");
    std::vector<const engine::Template*> templates = {&board.hex9Bomb, &board.hexagonTemplate};
    for (const auto* list : {&board.hexTemplates, &board.hexColorTemplates, &board.hexShadowTemplates,
                             &board.connectionManager->connectionTemplates}) {
        // Only pointers are gathered; the instances are made in the loop after, when the list is
        // complete.
        for (const engine::Template& t : *list) templates.push_back(&t);
    }
    templates.push_back(&board.hammerController->circleRotating);
    templates.push_back(&board.trashController->trashAnimTemplate);
    for (const engine::Template* t : templates) e.Instantiate(*t);
    // The combo and the coin are interface elements and go under the Canvas. The board's templates
    // above are made without a parent.
    e.Instantiate(canvas->GetComponent<tazzle::ComboMananger>()->comboTemplate, &canvas->transform());
    e.Instantiate(canvas->GetComponent<tazzle::CoinManager>()->coinAnimTemplate, &canvas->transform());
    run.Step();

    int texts = 0, pictures = 0, sprites = 0;
    ForEachObject(e, [&](GameObject* o) {
        // The notice reads over either skin on its own dark pill.
        for (GameObject* p = o; p != nullptr; p = p->parentObject()) {
            // The climb starts at the object itself and goes up to its root. Leaving the callback
            // does not stop the walk below it, so without the climb the children of Notices would
            // still be checked.
            if (p->name == "Notices") return;
        }
        if (o->GetComponent<engine::ui::Text>() != nullptr) {
            ++texts;
            EXPECT_NE(o->GetComponent<SkinText>(), nullptr) << "text " << o->name;
        }
        if (auto* image = o->GetComponent<engine::ui::Image>(); image != nullptr && image->sprite != nullptr) {
            const std::string& sprite = image->sprite->name;
            // `rfind` with position 0 is a test for the prefix. Names starting with ui_icon_ are
            // passed over as white glyphs, except ui_icon_coin, which has to carry the component
            // like other pictures.
            const bool glyph = sprite.rfind("ui_icon_", 0) == 0 && sprite != "ui_icon_coin";
            if (!glyph) {
                ++pictures;
                EXPECT_NE(o->GetComponent<SkinImage>(), nullptr) << "picture " << o->name << " (" << sprite << ")";
            }
        }
        if (auto* r = o->GetComponent<engine::SpriteRenderer>(); r != nullptr && r->sprite != nullptr) {
            // The glow over a colour visual is white light, the same in every skin.
            if (r->sprite->name == "hex_glow") return;
            ++sprites;
            EXPECT_NE(o->GetComponent<SkinSprite>(), nullptr) << "sprite " << o->name << " (" << r->sprite->name << ")";
        }
    });
    // Floors, so that the test cannot pass by finding next to nothing. They are meant to be loose:
    // adding elements does not disturb them, while a walk that misses whole screens does.
    EXPECT_GT(texts, 30);
    EXPECT_GT(pictures, 60);
    EXPECT_GT(sprites, 80);
}

// The elements as players reach them: each wakes when its screen is first shown, in the skin of
// that moment, and all of them follow every switch after.
TEST(Skins, EveryScreenAndPopupFollowsASwitchWhateverWasShownBefore) {
    Device device;
    testing_support::Stored(device, [](engine::PrefsStore& p) { p.SetInt("TipStatus", 3); });
    GameRun run(device, 3, true, 1080, 1920, /*dailyBonusDue=*/true);
    int skin = 0;
    auto switchAndCheck = [&](const char* where) {
        SCOPED_TRACE(where);
        Skins().ChangeSkin();
        skin = 1 - skin;
        EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(skin)), 0);
    };
    ASSERT_TRUE(run.Shown("DailyBonusPanel"));
    switchAndCheck("the daily bonus over the home screen");
    ASSERT_TRUE(run.Click("CloseButton"));
    run.Step(10);
    ASSERT_TRUE(run.Click("HomeSkinButton"));
    skin = 1 - skin;
    EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(skin)), 0) << "the home screen's own button";
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(5);
    EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(skin)), 0) << "the header woke in the skin of now";
    ASSERT_TRUE(run.Click("SkinButton"));
    skin = 1 - skin;
    EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(skin)), 0) << "the header's button";
    for (const char* opener : {"PauseButton", "Coins"}) {
        SCOPED_TRACE(opener);
        ASSERT_TRUE(run.Click(opener));
        run.Step(20);
        switchAndCheck("a popup open");
        ASSERT_TRUE(run.Click(std::string(opener) == "Coins" ? "CloseButton" : "ResumeButton"));
        run.Step(20);
    }
    // A full box, its offer, then its prize with the card.
    run.score().Score(520);
    run.board().Spawn(nullptr);
    run.Step(5);
    ASSERT_TRUE(run.Click("SurpriseBox"));
    run.Step(15);
    switchAndCheck("the box's offer");
    ASSERT_TRUE(run.Click("RVideoButton"));
    run.Step(10);
    switchAndCheck("the prize and its card");
    run.Step(20);
    ASSERT_TRUE(run.Click("GetButton"));
    ASSERT_TRUE(run.StepUntil([&] { return !run.Shown("SurpriseBoxPanel"); }, 200));
    run.Step(60);
    // Lost, with the revive offer and its countdown.
    run.score().Score(5000);
    run.game().GameOver();
    ASSERT_TRUE(run.WaitForGameOverCard());
    ASSERT_TRUE(run.Shown("GameOverPanel"));
    switchAndCheck("the game-over screen counting down");
    ASSERT_TRUE(run.Click("TapToContinueButton"));
    run.Step(30);
    switchAndCheck("the game-over screen at rest");
}

// ---- made after a switch ------------------------------------------------------------------------

// What a sprite shows on the sheet the backend holds: the face beside a tile's digit.
Color FaceBeside(GameRun& run, const engine::Sprite* s) {
    const engine::Atlas& sheet = run.backend().textures.at(s->texture);
    const engine::AtlasRegion& r = s->region;
    const auto t = sheet.TexelRgba(r.x + r.w / 5, r.y + r.h / 2);
    return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f};
}

// The sum of the three channel differences, from 0 for the same colour to 3 for black against
// white. Alpha is left out.
float Distance(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The palette of the header switches in a game and the home screen's on the home screen; a
// popup over either takes the press (its dim layer lies over the buttons), and once it has
// closed the same button switches again.
TEST(Skins, ThePaletteButtonsSwitchOnTheirScreensAndWaitUnderAPopup) {
    Device device;
    GameRun run(device);
    auto stored = [&] { return run.prefs().GetInt(SkinManager::PrefsSelectedSkinIndex, 0); };
    struct Step {
        const char* press;
        int skin;  // after it
        const char* shown;
    } steps[] = {
        {"HomeSkinButton", 1, "HomePanel"},     {"SettingsButton", 1, "SettingsPanel"},
        {"HomeSkinButton", 1, "SettingsPanel"}, {"CloseButton", 1, "HomePanel"},
        {"HomeSkinButton", 0, "HomePanel"},     {"PlayButton", 0, "HudPanel"},
        {"SkinButton", 1, "HudPanel"},          {"PauseButton", 1, "PausePanel"},
        {"SkinButton", 1, "PausePanel"},        {"ResumeButton", 1, "HudPanel"},
        {"SkinButton", 0, "HudPanel"},          {"Coins", 0, "ShopPanel"},
        {"SkinButton", 0, "ShopPanel"},         {"CloseButton", 0, "HudPanel"},
        {"SkinButton", 1, "HudPanel"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.press);
        ASSERT_TRUE(run.Click(step.press));
        run.Step(20);  // a popup has opened or closed
        EXPECT_EQ(Skins().selectedSkinIndex, step.skin);
        EXPECT_EQ(stored(), step.skin);
        EXPECT_EQ(CameraColour(run), content::SkinAsset(step.skin).baseColor);
        EXPECT_TRUE(run.Shown(step.shown));
    }
}

TEST(Skins, ATileDealtAfterASwitchShowsTheNewSkinsFace) {
    Device device;
    device.keepSheets = true;
    GameRun run(device, 1, true, 360, 640);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(20);
    Skins().ChangeSkin();
    // A drop, and the piece dealt after it.
    engine::Ref<GameObject> before = run.board().nextHexGroup;
    run.DragFingerTo({run.RestingSpot().x, 4.5f});
    run.ReleaseAt({run.RestingSpot().x, 4.5f});
    ASSERT_TRUE(run.StepUntilSettled());
    GameObject* piece = run.board().nextHexGroup.get();
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece, before.get());
    run.Step(20);
    const SkinData& night = content::SkinAsset(1);
    GameObject* tiles = piece->child(0);
    ASSERT_GT(tiles->childCount(), 0);
    for (int i = 0; i < tiles->childCount(); ++i) {
        auto* hex = tiles->child(i)->GetComponent<tazzle::Hex>();
        const int n = hex->HexNumber();
        SCOPED_TRACE("a " + std::to_string(n));
        GameObject* face = hex->LatestVisual();
        ASSERT_NE(face, nullptr);
        const engine::Sprite* s = face->GetComponent<engine::SpriteRenderer>()->sprite;
        EXPECT_EQ(s, run.engine().GetSprite(night.hex[static_cast<size_t>(n - 1)]));
        EXPECT_NE(face->GetComponent<SkinSprite>(), nullptr);
        const Color shown = FaceBeside(run, s);
        EXPECT_LT(Distance(shown, content::Skin(1).TileColor(n)), Distance(shown, content::Skin(0).TileColor(n)));
    }
    // The sheet behind every sprite is the night one.
    const engine::Sprite* panel = run.engine().GetSprite("ui_panel");
    const engine::Atlas& sheet = run.backend().textures.at(panel->texture);
    const auto c = sheet.TexelRgba(panel->region.x + panel->region.w / 2, panel->region.y + panel->region.h / 2);
    EXPECT_LT(Distance({c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f}, content::Skin(1).panel), 0.05f);
}

// ---- switches in the middle of things ------------------------------------------------------------

TEST(Skins, ASwitchWhileAPopupOpensEndsWithTheNewColoursAndTheNextPopupWakesInThem) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(10);
    ASSERT_TRUE(run.Click("PauseButton"));
    run.Step(3);
    auto* animator = run.panels().pausePanel->GetComponent<engine::Animator>();
    // This and the scale check below hold up the premise. If the opening were quicker than three
    // frames, the switch would come after it and the test would no longer cover what its name
    // says.
    ASSERT_EQ(animator->CurrentStateName(), "Open");
    GameObject* card = run.panels().pausePanel->transform().Find("Card")->gameObject();
    ASSERT_LT(card->transform().localScale.x, 1.0f) << "caught growing";
    Skins().ChangeSkin();
    // Long enough for the opening to play out, so the colours are judged after the animation has
    // done its last writing and not just after the switch.
    run.Step(30);
    EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(1)), 0);
    ASSERT_TRUE(run.Click("ResumeButton"));
    run.Step(2);
    Skins().ChangeSkin();  // while the pause card shrinks away
    run.Step(20);
    ASSERT_TRUE(run.Click("Coins"));  // the shop has never been shown: it wakes now
    run.Step(2);
    EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(0)), 0);
    GameObject* shop = run.panels().shopPanel.get();
    // Looked up by path and compared directly, beside the general check, so that a text in the
    // newly woken shop is certain to be covered.
    auto* freeCoins = shop->transform().Find("Card")->Find("Text")->gameObject()->GetComponent<engine::ui::Text>();
    EXPECT_EQ(freeCoins->color, content::SkinAsset(0).panelTextColor);
}

TEST(Skins, AComboTextCaughtByASwitchFadesOnInTheNewColours) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    GameObject* canvas = run.engine().Find("Canvas");
    GameObject* combo =
        run.engine().Instantiate(canvas->GetComponent<tazzle::ComboMananger>()->comboTemplate, &canvas->transform());
    // A Ref and not a plain pointer, because the text is destroyed during the test. It must still
    // be set shortly after the switch and empty at the end.
    engine::Ref<engine::ui::Text> text = combo->GetComponent<engine::ui::Text>();
    run.Step(10);
    const float alphaAtSwitch = text->color.a;
    ASSERT_LT(alphaAtSwitch, 1.0f) << "already fading";
    // Both skins write the combo in one pale colour; a night of another colour shows where
    // the fade takes its colour from.
    Skins().skinDatas[1].comboTextColor = Color{0.6f, 0.9f, 1.0f};
    Skins().ChangeSkin();
    run.Step(5);
    ASSERT_TRUE(text);
    const SkinData& night = Skins().skinDatas[1];
    // Only red, green and blue are compared with the skin; the alpha belongs to the fade and is
    // checked on its own against the value saved at the switch.
    EXPECT_EQ(text->color.WithAlpha(1.0f), night.comboTextColor.WithAlpha(1.0f));
    EXPECT_EQ(text->outlineColor, night.comboOutlineColor);
    EXPECT_LT(text->color.a, alphaAtSwitch) << "and the fade goes on";
    run.Step(60);
    EXPECT_FALSE(text) << "gone as ever";
}

TEST(Skins, AHammerMarkBlinksOnInTheColourOfTheSkin) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    GameObject* mark = run.engine().Instantiate(run.board().hammerController->circleRotating);
    auto* sprite = mark->GetComponent<engine::SpriteRenderer>();
    // Read straight after the mark is made, before any step, so a first frame at full strength
    // would be caught.
    EXPECT_EQ(sprite->color.a, 0.0f) << "it blinks in from nothing, not from a full mark";
    run.Step(30);
    // White in both skins; another white for the night shows the blink keeps to the skin's.
    Skins().skinDatas[1].hammerXColor = Color{1.0f, 0.95f, 0.8f};
    Skins().ChangeSkin();
    std::set<float> alphas;
    for (int i = 0; i < 40; ++i) {
        run.Step();
        alphas.insert(sprite->color.a);
        // Checked on each of the 40 frames: a blink that wrote a colour of its own could look
        // right just after the switch and go wrong on a later frame.
        EXPECT_EQ(sprite->color.WithAlpha(1.0f), Skins().skinDatas[1].hammerXColor.WithAlpha(1.0f));
    }
    // The set keeps distinct alphas. A mark that had stopped would add a single value; more than
    // 20 in 40 frames means it is still changing.
    EXPECT_GT(alphas.size(), 20u) << "still blinking";
}

TEST(Skins, ARetryRebuildsTheSceneInTheChosenSkinAndLeavesNoElementBehind) {
    Device device;
    {
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        ASSERT_TRUE(run.Click("SkinButton"));
        const std::size_t before = Registered(run.engine()).size();
        ASSERT_TRUE(run.Click("PauseButton"));
        run.Step(20);
        ASSERT_TRUE(run.Click("ReplayButton"));
        run.Step(20);
        ASSERT_TRUE(run.Click("LeaveYesButton"));
        run.Step(5);
        EXPECT_EQ(run.engine().SceneLoadCount(), 2);
        EXPECT_EQ(Skins().selectedSkinIndex, 1);
        EXPECT_EQ(CameraColour(run), content::SkinAsset(1).baseColor);
        EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(1)), 0);
        // Only the new scene's elements are on the list, each once.
        std::set<SkinBehaviour*> seen;
        for (const auto& r : SkinManager::SkinBehaviours) {
            ASSERT_TRUE(r.alive) << "a destroyed element left on the list";
            EXPECT_TRUE(seen.insert(r.behaviour).second);
        }
        EXPECT_LE(Registered(run.engine()).size(), before + 60) << "the old scene's elements are gone";
        EXPECT_EQ(run.backend().uploadCount(), 2) << "a reload keeps the sheet";
    }
    EXPECT_TRUE(SkinManager::SkinBehaviours.empty()) << "every element left as its scene went";
    EXPECT_EQ(SkinManager::Instance, nullptr);
}

// A whole game with the skin switching every four seconds, through merges, links coming and
// going, bombs, power-ups and the game over: the game is the one the same seed plays in one skin,
// and at the end every element alive shows the skin in use.
TEST(Skins, SwitchesThroughAWholeGameChangeNothingButTheLook) {
    // Plays one whole game on a device of its own and returns its summary as the thing to compare.
    // Nothing passes from one call to the other, so it does not matter which of the two is played
    // first.
    auto play = [](bool switching) {
        Device device;
        testing_support::Stored(device, [](engine::PrefsStore& p) { p.SetInt("TipStatus", 3); });
        GameRun run(device, 2, true, 360, 640);  // a small sheet: it is painted a few hundred times
        long long frames = 0;
        tools::AutoplayStyle style;
        style.seed = 2;
        tools::AutoPlayer bot(
            run.engine(), [&run](const engine::InputEvent& e) { run.backend().Push(e); },
            [&](bool draw) {
                // Counts frames only when switching. The first switch comes just before frame 240
                // is stepped and the next before frame 480, always between two steps and never
                // inside one.
                if (switching && ++frames % 240 == 0) Skins().ChangeSkin();
                run.engine().Step(draw);
                return true;
            },
            style);
        const tools::AutoplayStats stats = bot.Play(1);
        EXPECT_EQ(stats.invariantFailures, 0);
        if (switching) {
            // One upload belongs to the start, so more than 10 means at least ten switches, that
            // is 2400 frames or more. A game that ended early would not have tested much.
            EXPECT_GT(run.backend().uploadCount(), 10);
            // How many switches took place depends on the length of the game, so the skin to
            // expect is asked of the manager. This has to happen inside the lambda, while the run
            // is alive.
            EXPECT_EQ(FailuresShowing(run.engine(), content::SkinAsset(Skins().selectedSkinIndex)), 0);
        }
        return stats.Summary();
    };
    EXPECT_EQ(play(true), play(false));
}

}  // namespace
