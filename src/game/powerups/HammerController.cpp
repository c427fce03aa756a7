#include "game/powerups/HammerController.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/powerups/PowerUpButton.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "game/scoring/CoinManager.h"
#include "game/services/AdManager.h"
#include "game/tutorial/TipController.h"

namespace tazzle {

using engine::GameObject;
using engine::Sequence;
using engine::Vector2;
using engine::Vector3;

void HammerController::Awake() {
    hammerButton = GetComponent<engine::ui::Button>();
    if (GameObject* canvas = engine().Find("Canvas")) panelManager = canvas->GetComponent<PanelManager>();
    if (GameObject* board = engine().Find("HexGridManager")) hexGridManager = board->GetComponent<HexGridManager>();
    if (GameObject* links = engine().Find("ConnectionManager")) {
        connectionManager = links->GetComponent<ConnectionManager>();
    }
}

void HammerController::Start() {
    if (engine::RectTransform* anim = hammerPositionAnim.get()) defaultPosition = anim->anchoredPosition;
    clicked = false;
    Refresh();
}

int HammerController::Price() const {
    const HexGridManager* board = hexGridManager.get();
    return board != nullptr ? board->Model().hammerPrice : DefaultPrice;
}

int HammerController::HammerBalance() const {
    const HexGridManager* board = hexGridManager.get();
    return board != nullptr && board->Model().hammerVideo == model::HammerVideo::Won ? 1 : 0;
}

bool HammerController::HammerForRV() const {
    const HexGridManager* board = hexGridManager.get();
    return board == nullptr || board->Model().hammerVideo == model::HammerVideo::Open;
}

void HammerController::Refresh() {
    CoinManager* coins = coinManager.get();
    const bool byVideo = coins != nullptr && coins->Coin() < Price() && HammerForRV();
    PowerUpButton::ShowPrice(priceText.get(), coinPrice.get(), rvPrice.get(), Price(), byVideo);
    if (!gameObject()->activeInHierarchy()) return;
    HexGridManager* board = hexGridManager.get();
    // Paid by a video with none to be had today, it waits greyed like the other video buttons.
    PowerUpButton::ShowUsable(hammerButton.get(), board != nullptr && !board->IsHexGridEmpty() &&
                                                      TipController::IsTip2Completed() &&
                                                      (!byVideo || AdManager::RewardReady()));
}

void HammerController::ClickHammer() {
    GameManager* game = GameManager::Instance;
    HexGridManager* board = hexGridManager.get();
    if (clicked || game == nullptr || !game->IsPowerUpAble() || board == nullptr || board->Spawnable()) return;
    // Marks on tiles still sliding into place would mark where they were.
    if (board->IsResolving()) return;
    CoinManager* coins = coinManager.get();
    if (coins == nullptr) return;
    if (coins->Coin() < Price()) {
        if (HammerForRV()) {
            if (!InternetChecker::Status()) {
                if (PanelManager* panels = game->PanelMngr()) panels->ShowWarningPanel(WarningTypes::NoInternet);
                return;
            }
            if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) return;
            engine::Ref<HammerController> self(this);
            AdManager::Instance->ShowReward([self](bool success) {
                HammerController* hammer = self.get();
                HexGridManager* grid = hammer != nullptr ? hammer->hexGridManager.get() : nullptr;
                // The strike won is the game's: kept through a quit, taken by the next strike.
                if (success && grid != nullptr && model::WinHammerVideo(grid->Model())) {
                    grid->RecordMove(model::Move::MakeHammerVideo());
                    grid->Commit();
                }
            });
            return;
        }
        if (HammerBalance() <= 0) {
            if (PanelManager* panels = panelManager.get()) panels->ShowShopPanel();
            return;
        }
        // The free strike is taken when a strike removes a tile, not when the hammer is armed.
    }
    Click();
}

void HammerController::Click() {
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(false);
    PlaceMarks();
    clicked = true;
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("HammerEnable");
}

void HammerController::PlaceMarks() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    for (int c = 0; c < HexGridManager::column; ++c) {
        for (int r = 0; r < HexGridManager::row; ++r) {
            Hex* hex = board->GetHex(c, r);
            if (hex == nullptr) continue;
            GameObject* mark = engine().Instantiate(circleRotating);
            mark->transform().SetPosition(hex->transform()->position());
            xList.emplace_back(mark);
        }
    }
}

void HammerController::Update() {
    if (!clicked || !engine::Input::GetMouseButtonDown(0)) return;
    engine::Camera* camera = engine::Camera::main();
    HexGridManager* board = hexGridManager.get();
    if (camera == nullptr || board == nullptr) return;
    const Vector2 touch = camera->ScreenToWorldPoint(engine::Input::mousePosition()).xy();
    bool struck = false;
    for (int c = 0; c < HexGridManager::column && !struck; ++c) {
        for (int r = 0; r < HexGridManager::row && !struck; ++r) {
            Hex* hex = board->GetHex(c, r);
            if (hex == nullptr) continue;
            if (Vector2::Distance(hex->transform()->position().xy(), touch) < StrikeRadius) {
                Strike(c, r);
                struck = true;
            }
        }
    }
    if (!struck) Invoke("Unclick", 0.1f, [this] { Unclick(); });
}

void HammerController::Strike(int c, int r) {
    HexGridManager* board = hexGridManager.get();
    Hex* hex = board->GetHex(c, r);
    // One swing at a time: a second tap while the first is in the air would aim at a tile the
    // game has already moved on from. It costs nothing and disarms the hammer.
    if (strikes_ > 0) {
        Invoke("Unclick", 0.1f, [this] { Unclick(); });
        return;
    }
    swing_ = Swing{c, r, engine::Ref<Hex>(hex), false, false, {}};
    // The board is busy from the tap until the strike's cascade has come to rest.
    board->BeginPowerUpMove();
    ++strikes_;
    if (engine::Animator* hit = hammerHitAnin.get()) hit->SetTrigger("Hit");
    clicked = false;
    ClearX();
    engine::Camera* camera = engine::Camera::main();
    engine::RectTransform* anim = hammerPositionAnim.get();
    if (camera != nullptr && anim != nullptr) {
        const Vector3 tile = hex->transform()->position();
        const Vector3 screen = camera->WorldToScreenPoint({tile.x + 0.5f, tile.y + 0.4f, 0.0f});
        const auto* canvas = anim->gameObject()->GetComponentInParent<engine::Canvas>();
        const float k = canvas != nullptr ? canvas->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight()) : 1.0f;
        anim->anchoredPosition = {screen.x / k, screen.y / k};
    }
    StartSequence(MoveTargetPosition(c, r, engine::Ref<Hex>(hex)));
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(true);
    Refresh();
}

bool HammerController::ApplyStrike() {
    if (swing_.applied) return swing_.made;
    swing_.applied = true;
    HexGridManager* board = hexGridManager.get();
    Hex* hex = board != nullptr ? board->GetHex(swing_.c, swing_.r) : nullptr;
    if (hex == nullptr || hex != swing_.aimed.get() || hex->gameObject()->IsDestroying()) return false;
    swing_.made = model::Strike(board->Model(), {swing_.c, swing_.r}, &swing_.steps);
    if (swing_.made) {
        board->RecordMove(model::Move::MakeStrike(swing_.c, swing_.r));
        board->Commit();
    }
    return swing_.made;
}

void HammerController::OnApplicationQuit() {
    if (strikes_ > 0) ApplyStrike();
}

void HammerController::OnApplicationPause(bool paused) {
    if (paused && strikes_ > 0) ApplyStrike();
}

// Ends the strike's move however the sequence ends: a hammer switched off or destroyed in the
// middle of a swing must not leave the board waiting for a move that never comes to rest.
struct HammerController::StrikeGuard {
    HammerController* hammer;
    engine::Ref<HexGridManager> board;
    bool ended = false;
    void End() {
        if (ended) return;
        ended = true;
        --hammer->strikes_;
        if (HexGridManager* b = board.get()) b->EndPowerUpMove();
    }
    ~StrikeGuard() { End(); }
};

Sequence HammerController::MoveTargetPosition(int c, int r, engine::Ref<Hex> aimed) {
    StrikeGuard guard{this, hexGridManager};
    co_await engine::Seconds(0.5);
    HexGridManager* board = hexGridManager.get();
    Hex* hex = board != nullptr ? board->GetHex(c, r) : nullptr;
    // A second strike on a cell within the first one's half second finds the tile gone, or
    // another that rose into its place: it leaves that alone and costs nothing.
    if (hex != nullptr && hex == aimed.get() && !hex->gameObject()->IsDestroying() && ApplyStrike()) {
        if (CoinManager* coins = coinManager.get()) coins->RefreshText();
        if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
        if (ConnectionManager* links = connectionManager.get()) links->RemoveConnection(hex->gameObject()->GetInstanceID());
        hex->StartDisappear(hex->transform()->position());
        board->hexGrid[static_cast<size_t>(c)][static_cast<size_t>(r)].reset();
        board->PlaySteps(std::move(swing_.steps));
        Refresh();
    }
    // A hammer armed again during the strike stays armed, its marks on the tiles as they are now.
    if (clicked) {
        ClearX();
        PlaceMarks();
    }
    guard.End();
    co_await engine::Seconds(0.5);
    if (strikes_ > 0) co_return;  // another strike is still swinging
    if (auto* animator = GetComponent<engine::Animator>()) {
        if (!clicked) animator->SetTrigger("HammerNormal");
    }
    if (engine::RectTransform* anim = hammerPositionAnim.get()) anim->anchoredPosition = defaultPosition;
}

void HammerController::Unclick() {
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(true);
    clicked = false;
    ClearX();
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("HammerNormal");
}

void HammerController::ClearX() {
    for (engine::Ref<GameObject>& mark : xList) {
        if (GameObject* o = mark.get()) engine().Destroy(o);
    }
    xList.clear();
}

}  // namespace tazzle
