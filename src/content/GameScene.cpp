#include "content/GameScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/GameSounds.h"
#include "content/MusicStarter.h"
#include "content/Layout.h"
#include "content/Notices.h"
#include "content/Screens.h"
#include "content/SkinAssets.h"
#include "content/TileTemplates.h"
#include "content/TutorialLayer.h"
#include "content/VideoCard.h"
#include "content/art/SkinPalette.h"
#include "content/art/SkinSheet.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/PlayerPrefs.h"
#include "engine/SpriteRenderer.h"
#include "game/board/HexGridManager.h"
#include "game/game/DontDestroyOnloadObject.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboMananger.h"
#include "game/rewards/DailyDate.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/CameraSizeControl.h"
#include "game/screens/CanvasScalerControl.h"
#include "game/screens/RotatorLayout.h"
#include "game/skins/SkinManager.h"
#include "game/screens/PanelManager.h"
#include "game/services/AdManager.h"
#include "game/services/PublishingService.h"
#include "game/services/SocialManager.h"
#include "game/services/SoundManager.h"

namespace content {

using engine::Engine;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using tazzle::HexGridManager;
using tazzle::HexGridPos;

namespace {

// Where the waiting piece rests on this screen: the rotate control's place, which the piece
// templates must share (a restored piece stays where its template puts it).
engine::Vector3 RestingSpot() {
    bool ads = true;
    float y = tazzle::RotatorLayout::VerticalPosition(ads, tazzle::CameraSizeControl::IsIPhoneX(),
                                                      tazzle::CameraSizeControl::IsLongScreen());
    return {kRestingSpot.x, y, 0.0f};
}

// A skin's sheet, drawn under the same names as the other's: every sprite an element holds
// shows the new skin at once. The backend drops what it had made from the old sheet.
// At the start, the first frame waits for the first page alone; a switch of skins waits for all
// of them, so that no sprite of the game in play goes missing while the rest comes.
void InstallSkinSheet(Engine& e, int index, bool atStart) {
    engine::Canvas reference;
    ArtScale scale{WorldPixelsPerUnit(e.ScreenHeight()), reference.ScaleFactor(e.ScreenWidth(), e.ScreenHeight())};
    std::vector<engine::Atlas> pages = SkinSheetPages(index, scale);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i].later = atStart && i > 0;
        e.AddAtlas(1 + static_cast<int>(i), pages[i]);
    }
    // Whatever the system draws around the game takes the skin's background.
    const engine::Color bg = Skin(index).background;
    const auto channel = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    e.platform().SetThemeColour(channel(bg.r) << 16 | channel(bg.g) << 8 | channel(bg.b));
}

void BuildPersistentObjects(Engine& e) {
    e.CreateObject("PublishingService")->AddComponent<tazzle::PublishingService>();
    e.CreateObject("AdManager")->AddComponent<tazzle::AdManager>();
    // The carrier first: a copy made by a reload removes itself before its music could start.
    GameObject* music = e.CreateObject("DontDestroyOnloadObject");
    music->AddComponent<tazzle::DontDestroyOnloadObject>();
    auto* source = music->AddComponent<engine::AudioSource>();
    source->loop = true;
    source->volume = 0.6f;
    source->playOnAwake = true;
    // Without a sound device the loop would be made for nobody. With one, it is made while the
    // game runs, unless an earlier game of this process made it already.
    if (e.backend().Audio().Available()) {
        if (SharedMusic().Done()) {
            source->clip = &SharedMusic().Clip();
        } else {
            music->AddComponent<MusicStarter>()->source = source;
        }
    }
}

void BuildCamera(Engine& e) {
    GameObject* o = e.CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().localPosition = {kBoardCenterX, kCameraY, -10.0f};
    auto* camera = o->AddComponent<engine::Camera>();
    camera->orthographicSize = kCameraSize;
    o->AddComponent<tazzle::CameraSizeControl>();
    // First of the scene's components to wake, so every skinned element finds it.
    auto* skins = o->AddComponent<tazzle::SkinManager>();
    skins->skinDatas = SkinAssets();
    skins->installSkinSheet = [&e](int index) { InstallSkinSheet(e, index, false); };
}

void BuildBoardBackground(Engine& e) {
    GameObject* bg = e.CreateObject("HexGridBackground");
    for (int x = 0; x < HexGridManager::column; ++x) {
        for (int y = x % 2 == 0 ? 1 : 0; y < HexGridManager::row; y += 2) {
            GameObject* cell = e.CreateObject("Cell", &bg->transform());
            Vector2 p = HexGridManager::GetPosition(HexGridPos(x, y));
            cell->transform().localPosition = Vector3(p.x, p.y, 0.0f);
            cell->transform().localScale = {0.5f, 0.5f, 0.0f};
            AddSkinnedSprite(*cell, tazzle::SpriteTypes::HexGridBg, "cell_empty")->sortingOrder = kOrderBoardBackground;
        }
    }
}

HexGridManager* BuildBoard(Engine& e, GameObject* canvas) {
    const GameSounds& sounds = Sounds(e.backend().Audio().Available());

    GameObject* rotator = e.CreateObject("Rotator");
    rotator->transform().localPosition = RestingSpot();
    rotator->AddComponent<tazzle::RotatorLayout>();
    // The control is a disc in the board's colour with the ring's arrows drawn over it.
    AddSkinnedSprite(*rotator, tazzle::SpriteTypes::RotateControl, "rotate_disc")->sortingOrder = kOrderRing;
    GameObject* arrows = e.CreateObject("Arrows", &rotator->transform());
    AddSkinnedSprite(*arrows, tazzle::SpriteTypes::RotateArrows)->sortingOrder = kOrderRing;

    GameObject* connections = e.CreateObject("ConnectionManager");
    auto* connectionManager = connections->AddComponent<tazzle::ConnectionManager>();

    GameObject* boardObject = e.CreateObject("HexGridManager");
    auto* board = boardObject->AddComponent<HexGridManager>();
    std::vector<engine::Template> pieces = PieceTemplates(sounds);
    for (engine::Template& t : pieces) t.position = RestingSpot();
    // Only the three- and four-tile pieces are dealt; the five-tile one stays authored.
    board->hexGroupTemplates = {pieces[0], pieces[1]};
    for (int n = 1; n <= 9; ++n) {
        board->hexTemplates.push_back(NumberTemplate(n));
        board->hexShadowTemplates.push_back(ShadowTemplate(n));
    }
    for (int n = 1; n <= kBombNumber; ++n) board->hexColorTemplates.push_back(ColourTemplate(n));
    board->hex9Bomb = BombTemplate(sounds);
    for (int n = 1; n <= 10; ++n) connectionManager->connectionTemplates.push_back(ConnectorTemplate(n));
    connectionManager->hexGridManager = board;
    board->hexagonTemplate = HexagonTemplate(sounds);
    board->rotator = rotator;
    board->coinManager = canvas->GetComponent<tazzle::CoinManager>();
    board->connectionManager = connectionManager;
    return board;
}

}  // namespace

void InstallArt(Engine& e) { InstallSkinSheet(e, tazzle::SkinManager::StoredSkinIndex(), true); }

void BuildGameScene(Engine& e) {
    BuildPersistentObjects(e);
    BuildCamera(e);
    BuildBoardBackground(e);

    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<tazzle::CanvasScalerControl>();
    canvas->AddComponent<tazzle::DailyDate>();
    canvas->AddComponent<tazzle::GameManager>();
    canvas->AddComponent<tazzle::ScoreManager>();
    canvas->AddComponent<tazzle::ComboMananger>();
    canvas->AddComponent<tazzle::PanelManager>();
    canvas->AddComponent<tazzle::SoundManager>();
    canvas->AddComponent<tazzle::SocialManager>();
    canvas->AddComponent<tazzle::CoinManager>();

    HexGridManager* board = BuildBoard(e, canvas);
    BuildScreens(e, canvas);
    // The power-ups live on their buttons in the HUD, made with the screens.
    auto* coins = canvas->GetComponent<tazzle::CoinManager>();
    if (auto* hammer = canvas->GetComponentInChildren<tazzle::HammerController>()) {
        board->hammerController = hammer;
        coins->hammerController = hammer;
    }
    if (auto* trash = canvas->GetComponentInChildren<tazzle::TrashController>()) {
        board->trashController = trash;
        coins->trashController = trash;
    }
    board->surpriseBoxController = canvas->GetComponentInChildren<tazzle::SurpriseBoxController>();
    if (auto* undo = canvas->GetComponentInChildren<tazzle::UndoController>()) {
        board->undoController = undo;
        undo->hexGridManager = board;
        undo->hexagon = board->hexagonTemplate;
    }
    BuildTutorialLayer(e, canvas);
    BuildVideoCard(e, canvas);
    BuildNotices(e, canvas);
}

}  // namespace content
