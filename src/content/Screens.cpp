// The screens and popups on the canvas, laid out in the 1080 x 1920 reference space: the home
// screen, the in-game header and power-up bar, the game-over screen, and the popups (pause,
// welcome back, settings, shop, warning, daily bonus) over them in that drawing order.
#include "content/Screens.h"

#include "content/Animations.h"
#include "content/GameSounds.h"
#include "content/Layout.h"
#include "content/UiKit.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiLayout.h"
#include "game/game/GameManager.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/HammerXController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/DailyBonusManager.h"
#include "game/rewards/PrizeCardController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/rewards/SurpriseBoxPanel.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboControl.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/GameOverLayout.h"
#include "game/screens/GameOverManager.h"
#include "game/screens/HUD.h"
#include "game/screens/HUDLayout.h"
#include "game/screens/HomeLayoutGroup.h"
#include "game/screens/HomeManager.h"
#include "game/screens/LeaveGamePanel.h"
#include "game/screens/PanelManager.h"
#include "game/screens/PausePanel.h"
#include "game/screens/SettingsPanel.h"
#include "game/screens/Shop.h"
#include "game/screens/WarningPanel.h"
#include "game/screens/WelcomeBack.h"
#include "game/services/SocialManager.h"
#include "game/services/SoundToggle.h"
#include "game/skins/SkinManager.h"

namespace content {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::TextAlign;
using engine::Vector2;
using tazzle::GameManager;
using tazzle::ImageType;
using tazzle::TextTypes;

namespace {

// Anchors are fractions of the parent, x from left to right and y from bottom to top. Positions
// are offsets from that point, so things hung from kTop go down with a negative y and things hung
// from kBottom go up with a positive one.
constexpr Vector2 kTop{0.5f, 1.0f};
constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr Vector2 kBottom{0.5f, 0.0f};
constexpr Vector2 kTopLeft{0.0f, 1.0f};
// Black at 55 percent, so a little under half of the light of the screen beneath still comes
// through a popup's backdrop.
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};

// Dereferences the instance with no null check. It is called from click handlers and not while the
// screens are built, so the manager has to exist by the first press, not by the time BuildScreens
// runs.
GameManager& Game() { return *GameManager::Instance; }

// Both pointers refer to objects in the canvas tree and own nothing. The text goes into the coin
// manager's list so that several counters can show one balance; the icon matters only to the
// header, whose coin is the target of flying coins.
struct CoinCounter {
    engine::ui::Text* text;
    GameObject* icon;
};

// The coin balance: a pill with a coin at its left end and a plus at its right; a button.
CoinCounter CoinPill(Engine& e, engine::Transform* parent, Vector2 anchor, Vector2 position,
                     std::function<void()> onClick) {
    // An empty onClick gives a pill that shows the balance but has no button on it.
    GameObject* pill = ui::Box(e, parent, "Coins", anchor, position, {300.0f, 100.0f});
    ui::AddImage(pill, ImageType::Pill);
    if (onClick) ui::AddButton(pill, std::move(onClick));
    // The pill's own image is the press target. The coin and the plus refuse presses, so a tap on
    // either of them still counts as a tap on the pill.
    GameObject* icon = ui::Box(e, &pill->transform(), "CoinIcon", {0.0f, 0.5f}, {55.0f, 0.0f}, {84.0f, 84.0f});
    ui::AddImage(icon, ImageType::CoinIcon)->raycastTarget = false;
    GameObject* plus = ui::Box(e, &pill->transform(), "Plus", {1.0f, 0.5f}, {-42.0f, 0.0f}, {52.0f, 52.0f});
    ui::AddImage(plus, "ui_icon_plus", ImageType::CoinPlus)->raycastTarget = false;
    // The number has the room between the coin and the plus; a wide one is drawn smaller.
    GameObject* label = ui::Box(e, &pill->transform(), "CoinText", {0.0f, 0.5f}, {164.0f, 0.0f}, {128.0f, 90.0f});
    // The label is centred at 164 and 128 wide, so it runs from 100 to 228. The coin ends at 55 +
    // 42 = 97 and the plus starts at 300 - 42 - 26 = 232. Moving or resizing either icon means
    // working this box out again.
    engine::ui::Text* text = ui::AddText(label, "0", 56.0f, TextTypes::CoinText);
    text->shrinkToFit = true;
    return {text, icon};
}

// A recipe for one flying coin: nothing is built here, and the function in it dresses a bare
// object when a coin is wanted. The coin is 84 units square like the icon in CoinPill, so it
// matches the counter's coin when it gets there.
engine::Template CoinFlightTemplate() {
    engine::Template t;
    t.name = "CoinAnim";
    // Captures nothing, so the template can be stored and used long after this function has
    // returned.
    t.build = [](GameObject& o) {
        o.AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f});
        ui::AddImage(&o, ImageType::CoinIcon)->raycastTarget = false;
        o.AddComponent<tazzle::CoinAnimControl>();
    };
    return t;
}

// The recipe for the combo message. It is anchored to the bottom left corner of its parent, so its
// position reads as plain coordinates counted from that corner, unlike the coin's, which counts
// from the middle.
engine::Template ComboTextTemplate() {
    engine::Template t;
    t.name = "ComboText";
    t.build = [](GameObject& o) {
        o.AddComponent<engine::RectTransform>()->Place({0.0f, 0.0f}, {0.0f, 0.0f}, {700.0f, 160.0f});
        auto* text = o.AddComponent<engine::ui::Text>();
        text->text = "COMBO!";
        text->fontSize = 96.0f;
        text->outlineWidth = 7.0f;  // its rim is what reads over a tile of the fill's own colour
        o.AddComponent<tazzle::SkinText>(TextTypes::ComboText);
        o.AddComponent<tazzle::ComboControl>();
    };
    return t;
}

// The title ribbon over a card. The letters stay on the band between its folded tails: a long
// title (or a wide fallback font) is drawn smaller rather than spill over them.
void TitleRibbon(Engine& e, GameObject* card, const char* title, float size) {
    // Centred 10 units above the card's top edge and 170 tall, the ribbon stands 95 above the edge
    // and hangs 75 below it. Card contents near the top have to start lower than that.
    GameObject* ribbon = ui::Box(e, &card->transform(), "Ribbon", kTop, {0.0f, 10.0f}, {820.0f, 170.0f});
    ui::AddImage(ribbon, ImageType::Ribbon)->raycastTarget = false;
    // 560 of the ribbon's 820 units, which leaves 130 at each end for the folded tails.
    GameObject* text = ui::Box(e, &ribbon->transform(), "Title", kCenter, {0.0f, 8.0f}, {560.0f, 140.0f});
    ui::AddText(text, title, size, TextTypes::ButtonText)->shrinkToFit = true;
}

// A popup: a dim layer over everything that also takes stray presses, and a card that pops in
// and out.
struct Popup {
    // The root is what gets shown and hidden, and it carries the popup's controller component; the
    // card is the parent for the contents. Both belong to the canvas tree, so this pair can be
    // copied and dropped freely.
    GameObject* root;
    GameObject* card;
};

// Makes the shell that the popup builders share. They then add their controller to the root and
// their widgets to the card. A null title leaves the ribbon out, as the leave-game and warning
// popups do.
Popup MakePopup(Engine& e, GameObject* canvas, const char* name, Vector2 cardSize, const char* title) {
    GameObject* root = ui::Fill(e, &canvas->transform(), name);
    ui::AddImage(root, "", kDim);
    // Set by the panel manager: a popup under another is hidden whole.
    root->AddComponent<engine::ui::CanvasGroup>();
    auto* animator = root->AddComponent<engine::Animator>();
    animator->controller = PopupController();
    // Runs on real time, so a popup still opens and closes while game time is slowed or stopped.
    animator->useUnscaledTime = true;
    GameObject* card = ui::Box(e, &root->transform(), "Card", kCenter, {0.0f, 0.0f}, cardSize);
    // A second group, apart from the root's: the card's alpha can change without touching the dim
    // layer, and the root's group stays free for hiding the popup whole.
    card->AddComponent<engine::ui::CanvasGroup>();
    ui::AddImage(card, ImageType::Panel);
    if (title != nullptr) TitleRibbon(e, card, title, 78.0f);
    // Hidden from the start. The builders go on adding children after this, so a popup is filled
    // while inactive and is not seen half made.
    root->SetActive(false);
    return {root, card};
}

// Hangs from the card's top right corner. At 170 down and 110 across, the cross covers 115 to 225
// below the top edge, clear of the ribbon, which ends 75 below it.
engine::ui::Button* CloseCross(Engine& e, GameObject* card, std::function<void()> onClick) {
    engine::ui::Button* button = ui::IconButton(e, &card->transform(), "CloseButton", {1.0f, 1.0f}, {-95.0f, -170.0f},
                                                110.0f, ImageType::RoundButton, "ui_icon_close", std::move(onClick));
    // Gives the cross a skin colour of its own, apart from the disc it lies on.
    ui::TintIcon(button, ImageType::CloseIcon);
    return button;
}

// ---- full screens ---------------------------------------------------------------------------

// A badge with the video icon in the place of a price badge, hidden until a video pays.
GameObject* VideoBadge(Engine& e, engine::ui::Button* button) {
    // Anchor, offset and size are the same as those of the "Badge" box in BuildHud, so swapping
    // one for the other does not shift anything. Change the two together.
    GameObject* video = ui::Box(e, button->transform(), "VideoBadge", {1.0f, 1.0f}, {-18.0f, -18.0f}, {64.0f, 64.0f});
    ui::AddImage(video, "ui_badge", ImageType::PowerUpQtyBg)->raycastTarget = false;
    GameObject* videoIcon = ui::Box(e, &video->transform(), "Icon", kCenter, {0.0f, 0.0f}, {40.0f, 40.0f});
    ui::AddImage(videoIcon, "ui_icon_video", ImageType::PowerUpQtyIcon)->raycastTarget = false;
    // Starts hidden, so the badge made in BuildHud is the one seen until the button's controller
    // decides otherwise.
    video->SetActive(false);
    return video;
}

// The hammer on its button: the price or video badge, the swing over the struck tile, the marks
// it puts on the tiles, its knock.
void BuildHammer(Engine& e, GameObject* hud, engine::ui::Button* button, GameObject* coinBadge,
                 engine::ui::Text* priceText) {
    // BuildHud makes the button with an empty handler, because the controller that answers the
    // press does not exist until here. The controller sits on the button's own object, so the raw
    // pointer in the listener lives as long as the button does.
    GameObject* o = button->gameObject();
    auto* hammer = o->AddComponent<tazzle::HammerController>();
    button->AddListener([hammer] { hammer->ClickHammer(); });
    o->AddComponent<engine::Animator>()->controller = HammerButtonController();
    auto* knock = o->AddComponent<engine::AudioSource>();
    // Sounds makes its clips at the first call, so whichever call comes first decides whether they
    // hold samples; that is why the calls here pass the same device state. The set is kept for the
    // whole run, so holding the clip's address is fine.
    knock->clip = &Sounds(e.backend().Audio().Available()).hammer;
    hammer->priceText = priceText;
    hammer->coinPrice = coinBadge;
    hammer->rvPrice = VideoBadge(e, button);
    // Looks upwards from the HUD and finds the manager on the canvas, which works only because the
    // HUD is already parented there.
    hammer->coinManager = hud->GetComponentInParent<tazzle::CoinManager>();
    // The swing is placed by screen point, so it hangs from the bottom left of the screen.
    GameObject* swing = ui::Box(e, &hud->transform(), "HammerHit", {0.0f, 0.0f}, {-400.0f, -400.0f}, {190.0f, 190.0f});
    // Parked at -400, -400 and 190 units wide, the swing lies wholly off the screen until it is
    // placed over a tile.
    ui::AddImage(swing, "ui_icon_hammer", ImageType::HammerAnim)->raycastTarget = false;
    auto* swingGroup = swing->AddComponent<engine::ui::CanvasGroup>();
    // Hidden by alpha and not by deactivating it, so the swing object stays active for its
    // animator. It also lets presses through, since it lies over the HUD.
    swingGroup->alpha = 0.0f;
    swingGroup->blocksRaycasts = false;
    auto* hit = swing->AddComponent<engine::Animator>();
    hit->controller = HammerHitController();
    hammer->hammerHitAnin = hit;
    hammer->hammerPositionAnim = swing->GetComponent<engine::RectTransform>();
    engine::Template mark;
    mark.name = "HammerX";
    // The marks are world sprites, not canvas images, because they lie on the tiles. The sprite is
    // fetched through the new object's own engine, so the function needs no capture and can
    // outlive this call.
    mark.build = [](GameObject& m) {
        auto* sprite = m.AddComponent<engine::SpriteRenderer>();
        sprite->sprite = m.engine().GetSprite("hammer_target");
        sprite->sortingLayer = kLayerConnectors + 1;  // above the tiles and their links
        sprite->color.a = 0.0f;                       // it blinks in from nothing
        m.AddComponent<tazzle::SkinSprite>(tazzle::SpriteTypes::HammerX);
        m.AddComponent<tazzle::HammerXController>();
    };
    hammer->circleRotating = std::move(mark);
}

// The trash on its button: its badges, the ring that opens over it while a piece is thrown in,
// its sound.
void BuildTrash(Engine& e, GameObject* hud, engine::ui::Button* button, GameObject* coinBadge,
                engine::ui::Text* priceText) {
    // Wired like the hammer: the controller and its sound go on the button's object, and the press
    // listener is added once the controller exists.
    GameObject* o = button->gameObject();
    auto* trash = o->AddComponent<tazzle::TrashController>();
    button->AddListener([trash] { trash->TrashClick(); });
    auto* sound = o->AddComponent<engine::AudioSource>();
    sound->clip = &Sounds(e.backend().Audio().Available()).trash;
    trash->priceText = priceText;
    trash->coinPrice = coinBadge;
    trash->rvPrice = VideoBadge(e, button);
    trash->coinManager = hud->GetComponentInParent<tazzle::CoinManager>();
    // The background is the button's own image and the cap is its first child, the icon that
    // IconButton puts there. The badges are added after the icon, so index 0 stays right as long
    // as nothing is inserted before it.
    trash->bgHexImage = o->GetComponent<engine::ui::Image>();
    trash->capImage = o->transform().GetChild(0)->gameObject()->GetComponent<engine::ui::Image>();
    engine::Template ring;
    ring.name = "TrashAnim";
    ring.build = [](GameObject& m) {
        auto* sprite = m.AddComponent<engine::SpriteRenderer>();
        sprite->sprite = m.engine().GetSprite("replace_ring");
        // The same layer as the hammer's marks, one above the connectors, so the ring is not cut
        // by tiles or their links.
        sprite->sortingLayer = kLayerConnectors + 1;
        // It stands in for the button, so it wears the buttons' colour.
        m.AddComponent<tazzle::SkinSprite>(tazzle::SpriteTypes::ReplaceAnimBg);
        m.transform().localScale = {0.6f, 0.6f, 1.0f};
    };
    trash->trashAnimTemplate = std::move(ring);
}

// The undo on its button: the stock in its badge, or the video badge when a video would pay;
// the whole button fades when it cannot be pressed.
void BuildUndo(Engine& e, GameObject* /*hud*/, engine::ui::Button* button, GameObject* stockBadge,
               engine::ui::Text* stockText) {
    // The HUD parameter is not needed here, but it stays because the three builders are called
    // through one function pointer type in BuildHud.
    GameObject* o = button->gameObject();
    auto* undo = o->AddComponent<tazzle::UndoController>();
    button->AddListener([undo] { undo->UndoClick(); });
    o->AddComponent<engine::AudioSource>()->clip = &Sounds(e.backend().Audio().Available()).undo;
    // One group over the button's object, so a single alpha fades the disc, icon and badge
    // together.
    o->AddComponent<engine::ui::CanvasGroup>();
    undo->number = stockText;
    // Takes the place that the price badge has on the other two power-ups. The text in it is a
    // count of charges, which is why BuildHud starts it at 0 and not at a price.
    undo->hexBtnBg = stockBadge;
    undo->video = VideoBadge(e, button);
    // The first child is the icon from IconButton, as for the trash; both badges come after it.
    undo->undoIcon = o->transform().GetChild(0)->gameObject()->GetComponent<engine::ui::Image>();
    undo->undoButton = button;
}

// The surprise box hangs under the right end of the coin counter, beside the board's edge:
// the box in grey, and the lit one inside a mask that rises over it as the box fills.
constexpr float kGiftScale = 0.83f;  // the box is drawn 140 units tall, the mask's travel

void BuildSurpriseBox(Engine& e, GameObject* header) {
    // One constant is both the side of the box and the full travel of the mask, so a fill fraction
    // turns straight into a distance.
    const float size = tazzle::SurpriseBoxController::maxPositionY;
    GameObject* o = ui::Box(e, &header->transform(), "SurpriseBox", {1.0f, 0.5f}, {-64.0f, -123.0f}, {size, size});
    o->transform().localScale = {kGiftScale, kGiftScale, 1.0f};
    auto* box = o->AddComponent<tazzle::SurpriseBoxController>();
    // An invisible image over the whole square gives the button something to catch presses with,
    // since the two pictures of the box refuse them.
    ui::AddImage(o, "", Color::clear());
    ui::AddButton(o, [box] { box->ClickSurpriseBox(); });
    GameObject* base = ui::Fill(e, &o->transform(), "Base");
    ui::AddImage(base, ImageType::EmptyGiftBox)->raycastTarget = false;
    // The mask starts a full box height below the base, so it uncovers nothing. The lit box starts
    // the same distance up inside it, and the two cancel: -140 + 140 = 0 puts it exactly on the
    // grey one. At half full, the mask at -70 needs the lit box at +70. Whatever moves one has to
    // move the other back by as much, or the lit picture slides off the base.
    GameObject* mask = ui::Box(e, &o->transform(), "Mask", kCenter, {0.0f, -size}, {size, size});
    mask->AddComponent<engine::ui::RectMask>();
    GameObject* lit = ui::Box(e, &mask->transform(), "Lit", kCenter, {0.0f, size}, {size, size});
    ui::AddImage(lit, ImageType::GiftBox)->raycastTarget = false;
    box->mask = mask->GetComponent<engine::RectTransform>();
    box->surpriseBoxActive = lit->GetComponent<engine::RectTransform>();
    auto* animator = o->AddComponent<engine::Animator>();
    // Takes the scale the object rests at, from the same constant as above, so that the shake and
    // the resting size cannot drift apart.
    animator->controller = SurpriseBoxShakeController(kGiftScale);
    box->animator = animator;
}

// Builds the header, the power-up bar and the surprise box, and hands their moving parts to the
// managers. ScoreManager and CoinManager must already be on the canvas, as they are used without a
// check. The coin icon and the controllers made here are needed again by BuildSurpriseBoxPanel, so
// this has to run before it.
GameObject* BuildHud(Engine& e, GameObject* canvas) {
    GameObject* hud = ui::Fill(e, &canvas->transform(), "HudPanel");
    auto* actions = hud->AddComponent<tazzle::HUD>();

    // On a screen 1920 tall the header's middle is 860 above the centre and its top edge is at
    // 950, ten units below the top of the screen. HUDLayout is given this rectangle further down.
    GameObject* header = ui::Box(e, &hud->transform(), "Header", kCenter, {0.0f, 860.0f}, {1080.0f, 180.0f});
    // Centred, as wide as the room between the skin button and the coin counter allows.
    GameObject* score = ui::Box(e, &header->transform(), "ScoreText", kCenter, {0.0f, 0.0f}, {400.0f, 170.0f});
    // The box covers -200 to 200 around the header's middle. The skin button ends at -540 + 245 +
    // 55 = -240 and the coin counter starts at 540 - 190 - 150 = 200, so there is no room to widen
    // it on the right.
    engine::ui::Text* scoreText = ui::AddText(score, "0", 120.0f, TextTypes::GameplayText);
    scoreText->shrinkToFit = true;  // a long score stays clear of the buttons and the coin counter
    canvas->GetComponent<tazzle::ScoreManager>()->scoreText = scoreText;
    ui::IconButton(e, &header->transform(), "PauseButton", {0.0f, 0.5f}, {100.0f, 0.0f}, 130.0f, ImageType::RoundButton,
                   "ui_icon_pause", [actions] { actions->OnClickPauseButton(); });
    ui::IconButton(e, &header->transform(), "SkinButton", {0.0f, 0.5f}, {245.0f, 0.0f}, 110.0f,
                   ImageType::SkinChangeButton, "ui_icon_skin", [actions] { actions->OnClickChangeSkinButton(); });
    CoinCounter counter =
        CoinPill(e, &header->transform(), {1.0f, 0.5f}, {-190.0f, 0.0f}, [actions] { actions->OnClickCoinButton(); });
    auto* coins = canvas->GetComponent<tazzle::CoinManager>();
    // Adds to the list without replacing it, because the home screen puts its own counter there
    // too.
    coins->coinTexts.emplace_back(counter.text);
    // The header's coin, not the home screen's, is the one the manager keeps. The prize card takes
    // its landing spot from it later.
    coins->hexCoinImage = counter.icon;
    BuildSurpriseBox(e, header);

    // The power-up bar flanks the resting spot: hammer and undo on the left, trash on the right.
    GameObject* footer = ui::Box(e, &hud->transform(), "Footer", kBottom, {0.0f, 414.0f}, {1080.0f, 320.0f});
    // One row for each button: what differs in looks and place, plus the function that gives it
    // its behaviour. The rows share the badge and its text, which hold a price for the hammer and
    // the trash and a stock for the undo.
    struct PowerUp {
        const char* name;
        const char* icon;
        Vector2 at;
        const char* price;
        void (*build)(Engine&, GameObject*, engine::ui::Button*, GameObject*, engine::ui::Text*);
    } powerUps[] = {{"HammerButton", "ui_icon_hammer", {-400.0f, 80.0f}, "20", BuildHammer},
                    {"UndoButton", "ui_icon_undo", {-400.0f, -90.0f}, "0", BuildUndo},
                    {"TrashButton", "ui_icon_trash", {400.0f, 0.0f}, "20", BuildTrash}};
    for (const PowerUp& p : powerUps) {
        engine::ui::Button* b =
            ui::IconButton(e, &footer->transform(), p.name, kCenter, p.at, 150.0f, ImageType::RoundButton, p.icon, {});
        // Made before the row's build function runs, because that function gets the badge to show
        // or hide. The button's children therefore come in the order icon, badge, video badge, and
        // the builders count on the icon being first.
        GameObject* badge = ui::Box(e, b->transform(), "Badge", {1.0f, 1.0f}, {-18.0f, -18.0f}, {64.0f, 64.0f});
        ui::AddImage(badge, "ui_badge", ImageType::PowerUpQtyBg)->raycastTarget = false;
        // The widest line that stays on the badge's disc at the digits' height.
        GameObject* price = ui::Box(e, &badge->transform(), "Price", kCenter, {0.0f, 1.0f}, {50.0f, 64.0f});
        engine::ui::Text* priceText = ui::AddText(price, p.price, 34.0f, TextTypes::PowerUpQtyText);
        priceText->shrinkToFit = true;
        p.build(e, hud, b, badge, priceText);
    }
    auto* layout = hud->AddComponent<tazzle::HUDLayout>();
    layout->header = header->GetComponent<engine::RectTransform>();
    layout->footer = footer->GetComponent<engine::RectTransform>();
    // Hidden last, once the parts are in place; the panel is shown when a game starts.
    hud->SetActive(false);
    return hud;
}

// Unlike the other screens and popups built here, this one is returned still active. It needs
// CoinManager and SocialManager on the canvas beforehand.
GameObject* BuildHome(Engine& e, GameObject* canvas) {
    GameObject* home = ui::Fill(e, &canvas->transform(), "HomePanel");
    ui::AddImage(home, ImageType::HomePanel);
    auto* manager = home->AddComponent<tazzle::HomeManager>();
    auto* coins = canvas->GetComponent<tazzle::CoinManager>();
    manager->coinManager = coins;

    // The top bar stays at the top (below a status bar); the rest stacks down the screen,
    // padded for its shape.
    GameObject* topBar = ui::Box(e, &home->transform(), "TopBar", kTop, {0.0f, 0.0f}, {0.0f, 220.0f});
    auto* topBarRect = topBar->GetComponent<engine::RectTransform>();
    // Stretches the bar between the parent's left and right edges. The width of 0 given above then
    // means no more and no less than the parent's width, and the pivot on the top edge lets the
    // 220 units hang down from the top of the screen. These lines have to follow Box, which sets
    // the anchors to a single point.
    topBarRect->anchorMin = {0.0f, 1.0f};
    topBarRect->anchorMax = {1.0f, 1.0f};
    topBarRect->pivot = {0.5f, 1.0f};
    CoinCounter counter =
        CoinPill(e, &topBar->transform(), kTopLeft, {200.0f, -110.0f}, [manager] { manager->OnClickCoinButton(); });
    // The same text goes to the home manager and to the coin manager's list, so either can write
    // the balance to it.
    manager->coin = counter.text;
    coins->coinTexts.emplace_back(counter.text);
    ui::IconButton(e, &topBar->transform(), "SettingsButton", {1.0f, 1.0f}, {-110.0f, -110.0f}, 130.0f,
                   ImageType::SettingsButton, "ui_icon_settings", [] { Game().PanelMngr()->ShowSettingsPanel(); });

    GameObject* column = ui::Fill(e, &home->transform(), "Column");
    // Stacks the children in the order they are created, which is why the boxes below are given a
    // position of 0, 0: only their sizes and their order count. To move an item, change where it
    // is created.
    auto* vlg = column->AddComponent<engine::ui::VerticalLayoutGroup>();
    vlg->spacing = 20.0f;
    column->AddComponent<tazzle::HomeLayoutGroup>()->topBar = topBarRect;

    // An empty box that keeps the logo clear of the top bar. The bar is not in the column, so the
    // stacking does not know about it.
    ui::Box(e, &column->transform(), "TopSpace", kTop, {0.0f, 0.0f}, {10.0f, 200.0f});
    GameObject* logo = ui::Box(e, &column->transform(), "Logo", kTop, {0.0f, 0.0f}, {860.0f, 320.0f});
    ui::AddImage(logo, ImageType::Logo)->preserveAspect = true;
    GameObject* best = ui::Box(e, &column->transform(), "BestScore", kTop, {0.0f, 0.0f}, {900.0f, 100.0f});
    manager->bestScoreText = ui::AddText(best, "Best score: 0", 66.0f, TextTypes::BestScoreText);
    ui::LabelButton(e, &column->transform(), "PlayButton", kTop, {0.0f, 0.0f}, {520.0f, 180.0f}, ImageType::PlayButton,
                    "PLAY", 80.0f, TextTypes::ButtonText, [] { Game().Play(); });
    engine::ui::Button* rv = ui::LabelButton(
        e, &column->transform(), "CoinVideoButton", kTop, {0.0f, 0.0f}, {420.0f, 150.0f}, ImageType::RV25CoinsButton,
        "    +25", 58.0f, TextTypes::VideoButtonText, [manager] { manager->OnClickGetCoinRVButton(); });
    manager->coinRVButton = rv;

    GameObject* row = ui::Box(e, &column->transform(), "BottomRow", kTop, {0.0f, 0.0f}, {900.0f, 150.0f});
    // Lives on the canvas, above this whole screen, so the handlers below can hold a plain pointer
    // to it.
    auto* social = canvas->GetComponent<tazzle::SocialManager>();
    ui::IconButton(e, &row->transform(), "RateButton", kCenter, {-300.0f, 0.0f}, 140.0f, ImageType::RateButton,
                   "ui_icon_rate", [social] { social->Rate(); });
    ui::IconButton(e, &row->transform(), "LeaderboardButton", kCenter, {-100.0f, 0.0f}, 140.0f,
                   ImageType::LeaderboardButton, "ui_icon_leaderboard", [social] { social->ShowLeaderboard(); });
    ui::IconButton(e, &row->transform(), "ShareButton", kCenter, {100.0f, 0.0f}, 140.0f, ImageType::ShareButton,
                   "ui_icon_share", [social] { social->Share(); });
    ui::IconButton(e, &row->transform(), "HomeSkinButton", kCenter, {300.0f, 0.0f}, 140.0f, ImageType::SkinChangeButton,
                   "ui_icon_skin", [] {
                       // Looked up at each press and not when the screen is built, so the skin
                       // manager may come later, and a press without one does nothing.
                       if (tazzle::SkinManager* skins = tazzle::SkinManager::Instance) skins->ChangeSkin();
                   });
    return home;
}

// Builds both states of the screen at once, the countdown with its revive offer and the settled
// one with the retry button. The manager gets each part separately so that it can switch between
// them.
GameObject* BuildGameOver(Engine& e, GameObject* canvas) {
    GameObject* panel = ui::Fill(e, &canvas->transform(), "GameOverPanel");
    ui::AddImage(panel, ImageType::GameOverPanel);
    // Faded in by the manager over the full board, which it holds in sight for a moment.
    panel->AddComponent<engine::ui::CanvasGroup>();
    auto* manager = panel->AddComponent<tazzle::GameOverManager>();

    // Under everything else on the screen: a tap anywhere declines the revive.
    GameObject* tap = ui::Fill(e, &panel->transform(), "TapToContinueButton");
    ui::AddImage(tap, "", Color::clear());
    // Made with no handler because the listener passes the button itself to the manager, and that
    // pointer exists only once the button does.
    engine::ui::Button* tapButton = ui::AddButton(tap, {});
    tapButton->AddListener([manager, tapButton] { manager->OnTapToContinue(*tapButton); });
    GameObject* tapText = ui::Box(e, &tap->transform(), "TapText", kBottom, {0.0f, 130.0f}, {900.0f, 90.0f});
    ui::AddText(tapText, "Tap to continue", 56.0f, TextTypes::TapToContinueText);
    manager->tapToContinueButton = tap;

    // Its height follows the screen's state (GameOverLayout): the countdown needs room, the
    // settled screen does not.
    GameObject* card = ui::Box(e, &panel->transform(), "Card", kCenter, {0.0f, 0.0f}, {960.0f, 1040.0f});
    // The card refuses presses, so a tap on it, or between its buttons, falls through to the
    // full-screen button behind. Without this, "anywhere" would stop at the card's edge.
    ui::AddImage(card, ImageType::Card)->raycastTarget = false;
    TitleRibbon(e, card, "GAME OVER", 80.0f);
    GameObject* score = ui::Box(e, &card->transform(), "Score", kTop, {0.0f, -300.0f}, {800.0f, 220.0f});
    engine::ui::Text* scoreText = ui::AddText(score, "0", 170.0f, TextTypes::GameOverScoreText);
    scoreText->shrinkToFit = true;  // a score of ten digits stays on the card
    manager->scoreText = scoreText;
    GameObject* best = ui::Box(e, &card->transform(), "BestScore", kTop, {0.0f, -460.0f}, {800.0f, 90.0f});
    engine::ui::Text* bestText = ui::AddText(best, "Best Score 0", 60.0f, TextTypes::BestScoreText);
    bestText->shrinkToFit = true;
    manager->bestScoreText = bestText;

    GameObject* reviveText = ui::Box(e, &card->transform(), "ReviveText", kTop, {0.0f, -600.0f}, {860.0f, 90.0f});
    ui::AddText(reviveText, "Continue?", 64.0f, TextTypes::PanelText);
    manager->reviveText = reviveText;
    // Six pictures, 0 to 5, stacked in one spot and all hidden, so showing one at a time makes a
    // countdown. The cast relies on the number images following each other in the enum: i = 3
    // picks Number0 + 3 and fills slot 3. A longer countdown needs more enum entries and more
    // slots in the manager.
    for (int i = 0; i < 6; ++i) {
        GameObject* digit = ui::Box(e, &card->transform(), "Digit" + std::to_string(i), kTop, {0.0f, -820.0f},
                                    {220.0f, 280.0f});
        ui::AddImage(digit, static_cast<ImageType>(static_cast<int>(ImageType::Number0) + i))->raycastTarget = false;
        digit->SetActive(false);
        manager->numbers[static_cast<size_t>(i)] = digit;
    }
    engine::ui::Button* revive = ui::LabelButton(
        e, &card->transform(), "ReviveButton", kBottom, {0.0f, 330.0f}, {560.0f, 200.0f}, ImageType::ReviveButton,
        "   REVIVE", 70.0f, TextTypes::VideoButtonText, [manager] { manager->OnClickReviveButton(); });
    manager->reviveButton = revive->gameObject();
    // Overlaps the revive button: retry covers 255 to 435 above the card's bottom and revive 230
    // to 430. They are meant for different states, so the manager is given both objects and must
    // not show them together.
    engine::ui::Button* retry = ui::LabelButton(e, &card->transform(), "RetryButton", kBottom, {0.0f, 345.0f},
                                                {520.0f, 180.0f}, ImageType::RetryButton, "RETRY", 76.0f,
                                                TextTypes::ButtonText, [manager] { manager->OnClickRetryButton(); });
    manager->retryButton = retry->gameObject();

    // The way home first, then the leaderboard, sharing and rating.
    GameObject* bar = ui::Box(e, &panel->transform(), "ButtonBottom", kBottom, {0.0f, 300.0f}, {920.0f, 160.0f});
    ui::IconButton(e, &bar->transform(), "GameOverHomeButton", kCenter, {-330.0f, 0.0f}, 150.0f,
                   ImageType::RoundButton, "ui_icon_home", [manager] { manager->OnClickHomeButton(); });
    ui::IconButton(e, &bar->transform(), "LeaderboardButton", kCenter, {-110.0f, 0.0f}, 150.0f,
                   ImageType::LeaderboardButton, "ui_icon_leaderboard",
                   [manager] { manager->OnClickLeaderboardButton(); });
    ui::IconButton(e, &bar->transform(), "ShareButton", kCenter, {110.0f, 0.0f}, 150.0f, ImageType::ShareButton,
                   "ui_icon_share", [manager] { manager->OnClickShareButton(); });
    ui::IconButton(e, &bar->transform(), "RateButton", kCenter, {330.0f, 0.0f}, 150.0f, ImageType::RateButton,
                   "ui_icon_rate", [manager] { manager->OnClickRateButton(); });
    manager->buttonBottom = bar;
    auto* layout = panel->AddComponent<tazzle::GameOverLayout>();
    layout->bottomButtons = bar->GetComponent<engine::RectTransform>();
    layout->card = card->GetComponent<engine::RectTransform>();
    panel->SetActive(false);
    return panel;
}

// ---- popups ---------------------------------------------------------------------------------

GameObject* BuildPause(Engine& e, GameObject* canvas) {
    // The handlers hold the pause component, which sits on the popup's root, so it lives as long
    // as the buttons that call it.
    Popup p = MakePopup(e, canvas, "PausePanel", {900.0f, 1000.0f}, "PAUSED");
    auto* pause = p.root->AddComponent<tazzle::PausePanel>();
    CloseCross(e, p.card, [pause] { pause->OnClikCloseButton(); });
    ui::LabelButton(e, &p.card->transform(), "ResumeButton", kTop, {0.0f, -360.0f}, {520.0f, 180.0f},
                    ImageType::WideButton, "RESUME", 70.0f, TextTypes::ButtonText,
                    [pause] { pause->OnClikResumeButton(); });
    // The functions are stored by value and copied into each button, so nothing points into this
    // local table once the builder returns.
    struct Round {
        const char* name;
        const char* icon;
        float x;
        ImageType skin;
        std::function<void()> onClick;
    } rounds[] = {
        {"HomeButton", "ui_icon_home", -220.0f, ImageType::RoundButton, [pause] { pause->OnClickHomeButton(); }},
        {"ReplayButton", "ui_icon_replay", 0.0f, ImageType::RoundButton, [pause] { pause->OnClickReplayButton(); }},
        {"PauseSettingsButton", "ui_icon_settings", 220.0f, ImageType::SettingsButton,
         [pause] { pause->OnClikSettingsButton(); }}};
    for (const Round& r : rounds) {
        ui::IconButton(e, &p.card->transform(), r.name, kBottom, {r.x, 220.0f}, 160.0f, r.skin, r.icon, r.onClick);
    }
    return p.root;
}

// Small, over the pause card: the question, the safe answer large and first, the other beside.
GameObject* BuildLeaveGame(Engine& e, GameObject* canvas) {
    // Has no ribbon and no close cross, so the two answers are the only buttons. NO covers -360 to
    // 40 and YES 85 to 385, leaving a gap of 45 on a card that reaches 430 to each side.
    Popup p = MakePopup(e, canvas, "LeaveGamePanel", {860.0f, 640.0f}, nullptr);
    auto* leave = p.root->AddComponent<tazzle::LeaveGamePanel>();
    GameObject* text = ui::Box(e, &p.card->transform(), "Question", kTop, {0.0f, -190.0f}, {760.0f, 120.0f});
    ui::AddText(text, tazzle::LeaveGamePanel::kQuestion, 72.0f, TextTypes::PanelText)->shrinkToFit = true;
    ui::LabelButton(e, &p.card->transform(), "LeaveNoButton", kBottom, {-160.0f, 170.0f}, {400.0f, 170.0f},
                    ImageType::WideButton, "NO", 70.0f, TextTypes::ButtonText, [leave] { leave->OnClickNoButton(); });
    ui::LabelButton(e, &p.card->transform(), "LeaveYesButton", kBottom, {235.0f, 170.0f}, {300.0f, 140.0f},
                    ImageType::Pill, "YES", 60.0f, TextTypes::PillText, [leave] { leave->OnClickYesButton(); });
    return p.root;
}

GameObject* BuildWelcomeBack(Engine& e, GameObject* canvas) {
    // There is no close cross, so the card's only ways on are to continue the kept game or to
    // start a new one.
    Popup p = MakePopup(e, canvas, "WelcomeBack", {900.0f, 900.0f}, "WELCOME BACK!");
    auto* welcome = p.root->AddComponent<tazzle::WelcomeBack>();
    GameObject* text = ui::Box(e, &p.card->transform(), "Text", kTop, {0.0f, -300.0f}, {800.0f, 140.0f});
    ui::AddText(text, "Your game is waiting.", 58.0f, TextTypes::PanelText);
    ui::LabelButton(e, &p.card->transform(), "ResumeButton", kBottom, {0.0f, 360.0f}, {520.0f, 180.0f},
                    ImageType::WideButton, "CONTINUE", 64.0f, TextTypes::ButtonText,
                    [welcome] { welcome->OnClickResumeButton(); });
    ui::LabelButton(e, &p.card->transform(), "ReplayButton", kBottom, {0.0f, 150.0f}, {420.0f, 140.0f}, ImageType::Pill,
                    "NEW GAME", 56.0f, TextTypes::PillText, [welcome] { welcome->OnClickReplayButton(); });
    return p.root;
}

GameObject* BuildSettings(Engine& e, GameObject* canvas) {
    Popup p = MakePopup(e, canvas, "SettingsPanel", {900.0f, 900.0f}, "SETTINGS");
    auto* settings = p.root->AddComponent<tazzle::SettingsPanel>();
    // Goes through the panel manager, since the settings are also opened from there, and looks it
    // up at the press.
    CloseCross(e, p.card, [] { Game().PanelMngr()->CloseSettingsPanel(); });
    struct Toggle {
        const char* name;
        const char* label;
        const char* on;
        const char* off;
        bool music;
        float y;
    } toggles[] = {{"SoundToggle", "Sound", "ui_icon_sound", "ui_icon_sound_off", false, -300.0f},
                   {"MusicToggle", "Music", "ui_icon_music", "ui_icon_music_off", true, -500.0f}};
    for (const Toggle& t : toggles) {
        GameObject* row = ui::Box(e, &p.card->transform(), t.name, kTop, {0.0f, t.y}, {700.0f, 160.0f});
        GameObject* label = ui::Box(e, &row->transform(), "Label", {0.0f, 0.5f}, {200.0f, 0.0f}, {400.0f, 120.0f});
        ui::AddText(label, t.label, 64.0f, TextTypes::PanelText, TextAlign::Left);
        // Has to come before the switch button, whose handler calls it; the button is handed back
        // to it just after. isMusic is what tells the two rows apart, as both run the same
        // component.
        auto* toggle = row->AddComponent<tazzle::SoundToggle>();
        toggle->isMusic = t.music;
        engine::ui::Button* button =
            ui::IconButton(e, &row->transform(), "Switch", {1.0f, 0.5f}, {-90.0f, 0.0f}, 150.0f, ImageType::RoundButton,
                           t.on, [toggle] { toggle->OnValueChanged(); });
        toggle->button = button;
        // The first child is the "on" icon that IconButton made. The "off" icon is added over it
        // on the same disc, and both are left active here; the toggle holds the two so that it can
        // show the right one.
        GameObject* icon = button->gameObject()->child(0);
        toggle->soundOnImage = icon;
        GameObject* offIcon = ui::Box(e, button->transform(), "IconOff", kCenter, {0.0f, 0.0f}, {93.0f, 93.0f});
        ui::AddImage(offIcon, t.off, Color::white())->raycastTarget = false;
        toggle->soundOffImage = offIcon;
    }
    engine::ui::Button* gpgs = ui::IconButton(e, &p.card->transform(), "GpgsButton", kBottom, {0.0f, 170.0f}, 150.0f,
                                              ImageType::LeaderboardButton, "ui_icon_leaderboard",
                                              [settings] { settings->OnClickGPGSButton(); });
    // The icon inside the button and not its disc, so changing this image's sprite leaves the
    // round background alone.
    settings->GpgsButton = gpgs->gameObject()->child(0)->GetComponent<engine::ui::Image>();
    settings->SignOutImage = e.GetSprite("ui_icon_leaderboard");
    return p.root;
}

GameObject* BuildShop(Engine& e, GameObject* canvas) {
    // The shop pays through the canvas's coin manager, the same one that drives the counters, so
    // it needs no counter of its own.
    Popup p = MakePopup(e, canvas, "ShopPanel", {900.0f, 900.0f}, "SHOP");
    auto* shop = p.root->AddComponent<tazzle::Shop>();
    shop->coinManager = canvas->GetComponent<tazzle::CoinManager>();
    CloseCross(e, p.card, [shop] { shop->OnClickCloseButton(); });
    GameObject* heap = ui::Box(e, &p.card->transform(), "Coins", kTop, {0.0f, -330.0f}, {300.0f, 300.0f});
    ui::AddImage(heap, ImageType::BonusCoins)->raycastTarget = false;
    GameObject* text = ui::Box(e, &p.card->transform(), "Text", kTop, {0.0f, -560.0f}, {800.0f, 90.0f});
    ui::AddText(text, "25 free coins", 60.0f, TextTypes::PanelText);
    // The same 25 coins for a video as the home screen's offer.
    shop->coinPack0Button = ui::LabelButton(e, &p.card->transform(), "CoinPack0Button", kBottom, {0.0f, 150.0f},
                                            {420.0f, 150.0f}, ImageType::RV25CoinsButton, "    FREE", 58.0f,
                                            TextTypes::VideoButtonText, [shop] { shop->OnClickCoinPack0(); });
    return p.root;
}

GameObject* BuildWarning(Engine& e, GameObject* canvas) {
    // One popup for different messages: the text starts empty and the face hidden, and both are
    // set through the component when a warning is shown. The cross and OK do the same thing.
    Popup p = MakePopup(e, canvas, "WarningPanel", {860.0f, 820.0f}, nullptr);
    auto* warning = p.root->AddComponent<tazzle::WarningPanel>();
    CloseCross(e, p.card, [warning] { warning->OnClickCloseButton(); });
    GameObject* face = ui::Box(e, &p.card->transform(), "UnhappyIcon", kTop, {0.0f, -190.0f}, {240.0f, 240.0f});
    ui::AddImage(face, ImageType::UnhappyFace)->raycastTarget = false;
    face->SetActive(false);
    warning->unhappyIcon = face;
    GameObject* text = ui::Box(e, &p.card->transform(), "WarningText", kTop, {0.0f, -450.0f}, {760.0f, 200.0f});
    warning->warningText = ui::AddText(text, "", 70.0f, TextTypes::PanelText);
    ui::LabelButton(e, &p.card->transform(), "OkButton", kBottom, {0.0f, 120.0f}, {360.0f, 140.0f},
                    ImageType::WideButton, "OK", 64.0f, TextTypes::ButtonText,
                    [warning] { warning->OnClickCloseButton(); });
    return p.root;
}

GameObject* BuildDailyBonus(Engine& e, GameObject* canvas) {
    Popup p = MakePopup(e, canvas, "DailyBonusPanel", {900.0f, 1100.0f}, "DAILY BONUS");
    auto* bonus = p.root->AddComponent<tazzle::DailyBonusManager>();
    bonus->coinManager = canvas->GetComponent<tazzle::CoinManager>();
    CloseCross(e, p.card, [bonus] { bonus->OnClickCloseButton(); });
    struct View {
        const char* name;
        ImageType art;
        const char* label;
    } views[] = {{"CoinBonus", ImageType::BonusCoins, "25 coins"}, {"UndoBonus", ImageType::BonusUndo, "2 undo"}};
    // Both views take the same place on the card and start hidden, so that the manager can show
    // the one for the day's bonus. The name decides the slot: "CoinBonus" goes to coinBonus and
    // any other name to undoBonus, so a third row would overwrite the undo view unless that choice
    // is extended too.
    for (const View& v : views) {
        GameObject* view = ui::Box(e, &p.card->transform(), v.name, kTop, {0.0f, -400.0f}, {600.0f, 420.0f});
        GameObject* art = ui::Box(e, &view->transform(), "Art", kTop, {0.0f, -150.0f}, {300.0f, 300.0f});
        ui::AddImage(art, v.art)->raycastTarget = false;
        GameObject* label = ui::Box(e, &view->transform(), "Label", kBottom, {0.0f, 45.0f}, {600.0f, 90.0f});
        ui::AddText(label, v.label, 64.0f, TextTypes::PanelText);
        view->SetActive(false);
        (std::string(v.name) == "CoinBonus" ? bonus->coinBonus : bonus->undoBonus) = view;
    }
    ui::LabelButton(e, &p.card->transform(), "CollectButton", kBottom, {0.0f, 330.0f}, {520.0f, 170.0f},
                    ImageType::WideButton, "COLLECT", 66.0f, TextTypes::ButtonText,
                    [bonus] { bonus->OnClickCollectButton(); });
    // Kept by the manager as a button, unlike COLLECT, because the offer to double is not a fixed
    // part of the popup.
    bonus->doubleRVButton = ui::LabelButton(e, &p.card->transform(), "DoubleButton", kBottom, {0.0f, 140.0f},
                                            {420.0f, 150.0f}, ImageType::VideoButton, "    x2", 60.0f,
                                            TextTypes::VideoButtonText, [bonus] { bonus->OnClickDoubleButton(); });
    return p.root;
}

// The full box's popup: the offer page with the video button, and the prize page with the
// open box, the card in it showing what was won, and the get button. The card leaves the
// popup for the coin counter or the undo button.
GameObject* BuildSurpriseBoxPanel(Engine& e, GameObject* canvas, GameObject* hud) {
    // Ties together three things built at different times: this popup, the box in the header and
    // the undo button. The HUD must be finished first, because its parts are looked up here and
    // used without a check.
    Popup p = MakePopup(e, canvas, "SurpriseBoxPanel", {900.0f, 1100.0f}, "SURPRISE BOX");
    auto* panel = p.root->AddComponent<tazzle::SurpriseBoxPanel>();
    p.root->AddComponent<engine::AudioSource>()->clip = &Sounds(e.backend().Audio().Available()).boxOpen;
    // The HUD is already hidden by now, so this search has to reach inactive objects; the same
    // goes for the undo controller below.
    auto* box = hud->GetComponentInChildren<tazzle::SurpriseBoxController>();
    // The box and the panel each get a link to the other: the box opens the popup, and the popup
    // reports back to the box.
    box->surpriseBoxPanel = p.root;
    panel->surpriseBoxController = box;
    CloseCross(e, p.card, [panel] { panel->ClickClose(); });

    GameObject* offer = ui::Fill(e, &p.card->transform(), "WinAPrizePanel");
    GameObject* gift = ui::Box(e, &offer->transform(), "Gift", kCenter, {0.0f, 20.0f}, {380.0f, 380.0f});
    ui::AddImage(gift, ImageType::GiftBox)->raycastTarget = false;
    GameObject* ask = ui::Box(e, &offer->transform(), "Text", kTop, {0.0f, -280.0f}, {800.0f, 90.0f});
    ui::AddText(ask, "Open it for a prize!", 60.0f, TextTypes::PanelText);
    panel->rVideoButton = ui::LabelButton(e, &offer->transform(), "RVideoButton", kBottom, {0.0f, 150.0f},
                                          {420.0f, 150.0f}, ImageType::VideoButton, "    OPEN", 58.0f,
                                          TextTypes::VideoButtonText, [panel] { panel->ClickRVideo(); });
    panel->winAPrizePanel = offer;

    GameObject* prize = ui::Fill(e, &p.card->transform(), "PrizePanel");
    GameObject* won = ui::Box(e, &prize->transform(), "Text", kTop, {0.0f, -280.0f}, {800.0f, 90.0f});
    ui::AddText(won, "You won!", 60.0f, TextTypes::PanelText);
    // The slot is a reference to a field of the panel, so assigning to it in the loop fills the
    // panel directly, even though the row itself is const.
    struct Picture {
        const char* name;
        ImageType art;
        engine::Ref<GameObject>& slot;
    } pictures[] = {{"BoxOpened", ImageType::BoxOpen, panel->boxOpened},
                    {"BoxOpenedWithCard", ImageType::BoxOpenWithCard, panel->boxOpenedWithCard}};
    for (const Picture& pic : pictures) {
        GameObject* picture = ui::Box(e, &prize->transform(), pic.name, kCenter, {0.0f, -20.0f}, {440.0f, 440.0f});
        ui::AddImage(picture, pic.art)->raycastTarget = false;
        pic.slot = picture;
    }
    // The card rests where the card in the picture of the open box stands.
    GameObject* card = ui::Box(e, &prize->transform(), "PrizeCard", kCenter, panel->firstPosition, {200.0f, 260.0f});
    engine::ui::Image* cardImage = ui::AddImage(card, ImageType::PrizeCard);
    cardImage->raycastTarget = false;
    // The undo charge wears the colour of the undo button it flies to.
    struct Face {
        const char* name;
        const char* icon;
        ImageType skin;
        engine::Ref<GameObject>& slot;
    } faces[] = {{"CardCoin", "ui_icon_coin", ImageType::CoinIcon, panel->cardCoin},
                 {"CardUndo", "ui_icon_undo", ImageType::GamePlayButton, panel->cardUndo}};
    // The two faces share one spot on the card and start hidden; the prize decides which is shown.
    // The amount is a child of its face, so hiding the face hides its number too.
    for (const Face& f : faces) {
        GameObject* face = ui::Box(e, &card->transform(), f.name, kCenter, {0.0f, 30.0f}, {110.0f, 110.0f});
        GameObject* amount = ui::Box(e, &face->transform(), "Amount", kCenter, {0.0f, -100.0f}, {180.0f, 80.0f});
        ui::AddText(amount, "0", 64.0f, TextTypes::PanelText);
        ui::AddImage(face, f.icon, f.skin)->raycastTarget = false;
        face->SetActive(false);
        f.slot = face;
    }
    // Carries the card from the popup to its target. It copies the panel's references, so it has
    // to come after the loops that fill them; set any earlier, it would hold empty ones.
    auto* flight = card->AddComponent<tazzle::PrizeCardController>();
    flight->cardCoin = panel->cardCoin;
    flight->cardUndo = panel->cardUndo;
    flight->boxOpened = panel->boxOpened;
    flight->surpriseBoxPanel = panel;
    flight->coinManager = canvas->GetComponent<tazzle::CoinManager>();
    auto* undo = hud->GetComponentInChildren<tazzle::UndoController>();
    flight->undoController = undo;
    // The controller sits on the undo button's own object, so its rectangle is the place an undo
    // prize flies to.
    flight->undoTarget = undo->GetComponent<engine::RectTransform>();
    // The header's coin, where coins from the board fly too.
    if (GameObject* coin = flight->coinManager->hexCoinImage.get()) {
        flight->coinTarget = coin->GetComponent<engine::RectTransform>();
    }
    // The panel keeps three handles on the one card: its image, its rectangle to move it, and the
    // controller that flies it.
    panel->prizeCard = cardImage;
    panel->prizeCardRect = card->GetComponent<engine::RectTransform>();
    panel->prizeCardController = flight;
    panel->getButton =
        ui::LabelButton(e, &prize->transform(), "GetButton", kBottom, {0.0f, 150.0f}, {520.0f, 170.0f},
                        ImageType::WideButton, "GET", 66.0f, TextTypes::ButtonText, [panel] { panel->ClickGet(); });
    // The offer page stays active and this one is hidden, so the popup starts on the offer. Done
    // last, after the page is filled.
    prize->SetActive(false);
    panel->prizePanel = prize;
    return p.root;
}

}  // namespace

// Puts everything on a canvas that must already carry the coin, score, combo, social and panel
// managers, since they are fetched with no check. Children of the canvas are drawn in the order
// they are made, so the order of the calls below is the stacking order.
void BuildScreens(Engine& e, GameObject* canvas) {
    auto* coins = canvas->GetComponent<tazzle::CoinManager>();
    coins->coinAnimTemplate = CoinFlightTemplate();
    // The coin sound's source goes on the canvas itself, next to the coin manager, so it is not
    // silenced when a screen is hidden.
    canvas->AddComponent<engine::AudioSource>()->clip = &Sounds(e.backend().Audio().Available()).coin;
    canvas->GetComponent<tazzle::ComboMananger>()->comboTemplate = ComboTextTemplate();
    auto* panels = canvas->GetComponent<tazzle::PanelManager>();
    // First, so that the HUD lies at the bottom, and because the last call here needs it complete.
    panels->hudPanel = BuildHud(e, canvas);
    panels->gameOverPanel = BuildGameOver(e, canvas);
    panels->homePanel = BuildHome(e, canvas);
    // From here on come the popups. One that can open over another has to be built later: settings
    // and the leave question both come after pause and so cover its card.
    panels->pausePanel = BuildPause(e, canvas);
    panels->shopPanel = BuildShop(e, canvas);
    panels->settingsPanel = BuildSettings(e, canvas);
    panels->leaveGamePanel = BuildLeaveGame(e, canvas);
    panels->welcomeBack = BuildWelcomeBack(e, canvas);
    panels->dailyBonusPanel = BuildDailyBonus(e, canvas);
    // After the shop and the daily bonus, so a warning raised while one of them is open is drawn
    // over it.
    panels->warningPanel = BuildWarning(e, canvas);
    // It shows and hides itself; listed, so that the back key leaves the game behind it alone.
    panels->otherPopups.emplace_back(BuildSurpriseBoxPanel(e, canvas, panels->hudPanel.get()));
}

}  // namespace content
