#include "content/Screens.h"

#include "content/GameSounds.h"
#include "content/UiKit.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "game/game/GameManager.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboControl.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/HomeManager.h"
#include "game/screens/PanelManager.h"

namespace content {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::TextAlign;
using engine::Vector2;
using tazzle::GameManager;

namespace {

constexpr Vector2 kTop{0.5f, 1.0f};
constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr Vector2 kTopLeft{0.0f, 1.0f};

struct CoinCounter {
    engine::ui::Text* text;
    GameObject* icon;
};

// The coin balance: a pill with a coin at its left end.
CoinCounter CoinPill(Engine& e, engine::Transform* parent, Vector2 anchor, Vector2 position, const SkinPalette& skin) {
    GameObject* pill = ui::Box(e, parent, "Coins", anchor, position, {300.0f, 100.0f});
    ui::AddImage(pill, "ui_pill", skin.pill);
    GameObject* icon = ui::Box(e, &pill->transform(), "CoinIcon", {0.0f, 0.5f}, {55.0f, 0.0f}, {84.0f, 84.0f});
    ui::AddImage(icon, "ui_icon_coin", Color::white())->raycastTarget = false;
    GameObject* label = ui::Box(e, &pill->transform(), "CoinText", {0.5f, 0.5f}, {40.0f, 0.0f}, {200.0f, 90.0f});
    return {ui::AddText(label, "0", 56.0f, skin.pillText), icon};
}

// A coin flying to the counter.
engine::Template CoinFlightTemplate() {
    engine::Template t;
    t.name = "CoinAnim";
    t.build = [](GameObject& o) {
        o.AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f});
        ui::AddImage(&o, "ui_icon_coin", Color::white())->raycastTarget = false;
        o.AddComponent<tazzle::CoinAnimControl>();
    };
    return t;
}

// The rising text over a combo.
engine::Template ComboTextTemplate(const SkinPalette& skin) {
    engine::Template t;
    t.name = "ComboText";
    Color color = skin.accent;
    t.build = [color](GameObject& o) {
        o.AddComponent<engine::RectTransform>()->Place({0.0f, 0.0f}, {0.0f, 0.0f}, {700.0f, 160.0f});
        ui::AddText(&o, "COMBO!", 96.0f, color);
        o.AddComponent<tazzle::ComboControl>();
    };
    return t;
}

GameObject* BuildHud(Engine& e, GameObject* canvas, const SkinPalette& skin) {
    GameObject* hud = ui::Fill(e, &canvas->transform(), "HudPanel");
    GameObject* header = ui::Box(e, &hud->transform(), "Header", kTop, {0.0f, -110.0f}, {1080.0f, 200.0f});
    GameObject* score = ui::Box(e, &header->transform(), "ScoreText", kCenter, {0.0f, 0.0f}, {600.0f, 160.0f});
    canvas->GetComponent<tazzle::ScoreManager>()->scoreText = ui::AddText(score, "0", 120.0f, skin.gameplayText);
    CoinCounter counter = CoinPill(e, &header->transform(), {1.0f, 0.5f}, {-200.0f, 0.0f}, skin);
    auto* coins = canvas->GetComponent<tazzle::CoinManager>();
    coins->coinTexts.emplace_back(counter.text);
    coins->hexCoinImage = counter.icon;
    hud->SetActive(false);
    return hud;
}

GameObject* BuildHome(Engine& e, GameObject* canvas, const SkinPalette& skin) {
    GameObject* home = ui::Fill(e, &canvas->transform(), "HomePanel");
    ui::AddImage(home, "", skin.background);
    auto* manager = home->AddComponent<tazzle::HomeManager>();
    manager->coinManager = canvas->GetComponent<tazzle::CoinManager>();
    CoinCounter counter = CoinPill(e, &home->transform(), kTopLeft, {200.0f, -110.0f}, skin);
    manager->coin = counter.text;
    canvas->GetComponent<tazzle::CoinManager>()->coinTexts.emplace_back(counter.text);

    GameObject* logo = ui::Box(e, &home->transform(), "Logo", kTop, {0.0f, -520.0f}, {800.0f, 300.0f});
    ui::AddImage(logo, "ui_logo", Color::white())->preserveAspect = true;
    GameObject* best = ui::Box(e, &home->transform(), "BestScore", kTop, {0.0f, -780.0f}, {900.0f, 100.0f});
    manager->bestScoreText = ui::AddText(best, "Best score: 0", 64.0f, skin.gameplayText);

    ui::LabelButton(e, &home->transform(), "PlayButton", kCenter, {0.0f, -260.0f}, {520.0f, 180.0f},
                    "ui_button_play", Color::white(), "PLAY", 80.0f, skin.accentText,
                    [] { GameManager::Instance->Play(); });
    return home;
}

// Until the game-over screen proper exists: the final score, and the ways on.
GameObject* BuildGameOver(Engine& e, GameObject* canvas, const SkinPalette& skin) {
    GameObject* panel = ui::Fill(e, &canvas->transform(), "GameOverPanel");
    ui::AddImage(panel, "", Color(0.0f, 0.0f, 0.0f, 0.55f));
    GameObject* card = ui::Box(e, &panel->transform(), "Card", kCenter, {0.0f, 0.0f}, {900.0f, 1000.0f});
    ui::AddImage(card, "ui_panel", Color::white());
    GameObject* title = ui::Box(e, &card->transform(), "Title", kTop, {0.0f, -170.0f}, {800.0f, 140.0f});
    ui::AddText(title, "Game Over", 100.0f, skin.panelText);
    ui::LabelButton(e, &card->transform(), "RetryButton", kCenter, {0.0f, -60.0f}, {520.0f, 180.0f},
                    "ui_button_play", Color::white(), "RETRY", 72.0f, skin.accentText, [] {
                        GameManager::Instance->GameOver();
                        GameManager::Instance->Retry(false);
                    });
    ui::LabelButton(e, &card->transform(), "HomeButton", kCenter, {0.0f, -290.0f}, {520.0f, 160.0f}, "ui_pill",
                    skin.pill, "HOME", 64.0f, skin.pillText, [] {
                        GameManager::Instance->GameOver();
                        GameManager::Instance->CallBackToMainMenuLocation();
                    });
    panel->SetActive(false);
    return panel;
}

// Offered when a saved game is found at start, or after a long absence.
GameObject* BuildWelcomeBack(Engine& e, GameObject* canvas, const SkinPalette& skin) {
    GameObject* panel = ui::Fill(e, &canvas->transform(), "WelcomeBack");
    ui::AddImage(panel, "", Color(0.0f, 0.0f, 0.0f, 0.55f));
    GameObject* card = ui::Box(e, &panel->transform(), "Card", kCenter, {0.0f, 0.0f}, {900.0f, 1000.0f});
    ui::AddImage(card, "ui_panel", Color::white());
    GameObject* title = ui::Box(e, &card->transform(), "Title", kTop, {0.0f, -170.0f}, {800.0f, 140.0f});
    ui::AddText(title, "Welcome back!", 90.0f, skin.panelText);
    ui::LabelButton(e, &card->transform(), "ResumeButton", kCenter, {0.0f, -60.0f}, {520.0f, 180.0f},
                    "ui_button_play", Color::white(), "CONTINUE", 64.0f, skin.accentText,
                    [] { GameManager::Instance->PanelMngr()->CloseWelcomeBack(); });
    ui::LabelButton(e, &card->transform(), "ReplayButton", kCenter, {0.0f, -290.0f}, {520.0f, 160.0f}, "ui_pill",
                    skin.pill, "NEW GAME", 60.0f, skin.pillText, [] { GameManager::Instance->Retry(false); });
    panel->SetActive(false);
    return panel;
}

GameObject* Placeholder(Engine& e, GameObject* canvas, const char* name) {
    GameObject* o = ui::Fill(e, &canvas->transform(), name);
    o->SetActive(false);
    return o;
}

}  // namespace

void BuildScreens(Engine& e, GameObject* canvas, const SkinPalette& skin) {
    auto* coins = canvas->GetComponent<tazzle::CoinManager>();
    coins->coinAnimTemplate = CoinFlightTemplate();
    canvas->AddComponent<engine::AudioSource>()->clip = &Sounds().coin;
    canvas->GetComponent<tazzle::ComboMananger>()->comboTemplate = ComboTextTemplate(skin);
    auto* panels = canvas->GetComponent<tazzle::PanelManager>();
    panels->hudPanel = BuildHud(e, canvas, skin);
    panels->homePanel = BuildHome(e, canvas, skin);
    panels->gameOverPanel = BuildGameOver(e, canvas, skin);
    panels->settingsPanel = Placeholder(e, canvas, "SettingsPanel");
    panels->shopPanel = Placeholder(e, canvas, "ShopPanel");
    panels->pausePanel = Placeholder(e, canvas, "PausePanel");
    panels->welcomeBack = BuildWelcomeBack(e, canvas, skin);
    panels->warningPanel = Placeholder(e, canvas, "WarningPanel");
    panels->dailyBonusPanel = Placeholder(e, canvas, "DailyBonusPanel");
}

}  // namespace content
