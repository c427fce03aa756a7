/*
 * Pays for a throw with coins or a video, lets the game model pick the result, then flies the
 * waiting piece into the button. TrashClick chooses the payment, and both ways meet in StartThrow,
 * which changes and commits the model before anything moves on screen. MoveToTrash runs the
 * flight, Trashed destroys the piece and schedules the tidying, and Spawn brings the replacement.
 * StartThrow sets throwing_ and the GameManager's power-up block, and Spawn clears both, so two
 * throws cannot overlap. The static helpers at the end only read the board model.
 */
#include "game/powerups/TrashController.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroupControl.h"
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

namespace {

// A missing piece gives null, so callers need a single check for no piece and for a piece without
// a control.
HexGroupControl* ControlOf(GameObject* piece) {
    return piece != nullptr ? piece->GetComponentInChildren<HexGroupControl>() : nullptr;
}

}  // namespace

void TrashController::Awake() {
    trashButton = GetComponent<engine::ui::Button>();
    if (GameObject* canvas = engine().Find("Canvas")) panelManager = canvas->GetComponent<PanelManager>();
    if (GameObject* board = engine().Find("HexGridManager")) hexGridManager = board->GetComponent<HexGridManager>();
}

void TrashController::Start() { RefreshTrashPosition(); }
void TrashController::OnEnable() { Refresh(); }

// Read from the model each time, so a committed throw shows its new price at the next Refresh.
// DefaultPrice stands in only while there is no board.
int TrashController::Price() const {
    const HexGridManager* board = hexGridManager.get();
    return board != nullptr ? board->Model().trashPrice : DefaultPrice;
}

bool TrashController::TrashForRV() const {
    const HexGridManager* board = hexGridManager.get();
    return board == nullptr || !board->Model().trashVideoUsed;
}

void TrashController::RefreshTrashPosition() {
    engine::Camera* camera = engine::Camera::main();
    auto* rect = GetComponent<engine::RectTransform>();
    if (camera == nullptr || rect == nullptr) return;
    // The button's middle in screen pixels, from where it was last laid out.
    const auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    // drawnRect is in canvas units and the camera wants pixels: with a scale factor of 2, a centre
    // at (100, 50) becomes pixel (200, 100).
    const float k = canvas != nullptr ? canvas->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight()) : 1.0f;
    const Vector2 centre = rect->drawnRect.center();
    trashPosition = camera->ScreenToWorldPoint({centre.x * k, centre.y * k, 0.0f}).xy();
}

void TrashController::Refresh() {
    CoinManager* coins = coinManager.get();
    // With 15 coins against a price of 20 the video is shown while it is unused. Once it is used
    // the coin price comes back and the button stays pressable, since the click then leads to the
    // shop.
    const bool byVideo = coins != nullptr && coins->Coin() < Price() && TrashForRV();
    PowerUpButton::ShowPrice(priceText.get(), coinPrice.get(), rvPrice.get(), Price(), byVideo);
    // The price is kept up to date even while hidden; usability can wait, because OnEnable runs
    // Refresh again.
    if (!gameObject()->activeInHierarchy()) return;
    // Unlike the hammer's, an empty board leaves the trash usable; paid by a video with none to
    // be had, it is greyed.
    PowerUpButton::ShowUsable(trashButton.get(),
                              TipController::IsTip2Completed() && (!byVideo || AdManager::RewardReady()));
}

void TrashController::TrashClick() {
    GameManager* game = GameManager::Instance;
    HexGridManager* board = hexGridManager.get();
    // A piece must be waiting and at rest: no throw running, no other power-up blocking, no spawn
    // still due, and, below, not held by the player.
    if (throwing_ || game == nullptr || !game->IsPowerUpAble() || board == nullptr || board->Spawnable()) return;
    HexGroupControl* control = ControlOf(board->nextHexGroup.get());
    if (control == nullptr || control->IsGrabed()) return;
    CoinManager* coins = coinManager.get();
    if (coins == nullptr) return;
    if (coins->Coin() >= Price()) {
        StartThrow(false);
        return;
    }
    if (!TrashForRV()) {
        if (PanelManager* panels = panelManager.get()) panels->ShowShopPanel();
        return;
    }
    if (!InternetChecker::Status()) {
        if (PanelManager* panels = game->PanelMngr()) panels->ShowWarningPanel(WarningTypes::NoInternet);
        return;
    }
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) return;
    // The video ends long after this click, when the component may be gone, so the callback holds
    // a Ref and checks it instead of using a bare pointer.
    engine::Ref<TrashController> self(this);
    AdManager::Instance->ShowReward([self](bool success) {
        TrashController* trash = self.get();
        if (!success || trash == nullptr) return;
        trash->StartThrow(true);
    });
}

// Both ways of paying block the other power-ups for the throw: an undo or a strike must never
// take the piece the throw is moving.
void TrashController::StartThrow(bool byVideo) {
    HexGridManager* board = hexGridManager.get();
    HexGroupControl* control = board != nullptr ? ControlOf(board->nextHexGroup.get()) : nullptr;
    // Checked again here because a video may have played since TrashClick made its own checks.
    if (throwing_ || control == nullptr) return;
    // Paid, and the replacement chosen, the moment the throw begins; the rest is the flight.
    if (!model::Throw(board->Model(), byVideo)) return;
    // A refused throw has already returned, with nothing blocked or recorded. From here the model
    // is past the throw, while the old piece is still on screen.
    board->RecordMove(model::Move::MakeThrow(byVideo));
    board->Commit();
    throwing_ = true;
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(false);
    control->SetEnabled(false);
    // Matched by EndPowerUpMove in Spawn, once the flight and the delay after it are over.
    board->BeginPowerUpMove();
    if (CoinManager* coins = coinManager.get()) coins->Refresh();
    StartSequence(MoveToTrash(0.02f));
}

Sequence TrashController::MoveToTrash(float waitTime) {
    if (engine::ui::Image* bg = bgHexImage.get()) bg->SetEnabled(false);
    if (engine::ui::Image* cap = capImage.get()) cap->SetEnabled(false);
    // Measured again for each throw, since the layout may have changed since Start.
    RefreshTrashPosition();
    GameObject* anim = engine().Instantiate(trashAnimTemplate);
    anim->transform().SetPosition({trashPosition.x, trashPosition.y, 0.0f});
    trashAnim = anim;
    while (true) {
        // Board and piece are looked up again on each pass, because either may have been destroyed
        // during the wait below.
        HexGridManager* board = hexGridManager.get();
        GameObject* piece = board != nullptr ? board->nextHexGroup.get() : nullptr;
        if (piece == nullptr) co_return;
        engine::Transform& t = piece->transform();
        const Vector3 at = t.position();
        if (Vector2::Distance(at.xy(), trashPosition) <= ArriveDistance) {
            Trashed();
            co_return;
        }
        // Each step covers a share of what is left, so the piece slows down and would never quite
        // arrive; ArriveDistance ends it. With a deltaTime of 1/60 the share is 1/3, and a piece 4
        // units away needs 12 steps to come within 0.04. The cap at 1 keeps a long frame from
        // overshooting.
        const float f = std::min(1.0f, engine::Time::deltaTime() * 20.0f);
        t.localScale = Vector3::Lerp(t.localScale, {targetScale.x, targetScale.y, 0.0f}, f);
        const Vector2 to = Vector2::Lerp(at.xy(), trashPosition, f);
        t.SetPosition({to.x, to.y, 0.0f});
        co_await engine::Seconds(waitTime);
    }
}

void TrashController::Trashed() {
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
    if (HexGridManager* board = hexGridManager.get()) {
        if (GameObject* piece = board->nextHexGroup.get()) engine().Destroy(piece);
        board->nextHexGroup.reset();
    }
    // Despite the order here, DestroyAnimation comes first, at 0.1 s, and Spawn at 0.2 s.
    // throwing_ stays true in between, so a click in the gap is refused.
    Invoke("Spawn", 0.2f, [this] { Spawn(); });
    Invoke("DestroyAnimation", 0.1f, [this] { DestroyAnimation(); });
    Refresh();
}

void TrashController::DestroyAnimation() {
    if (GameObject* anim = trashAnim.get()) engine().Destroy(anim);
    trashAnim.reset();
    if (engine::ui::Image* bg = bgHexImage.get()) bg->SetEnabled(true);
    if (engine::ui::Image* cap = capImage.get()) cap->SetEnabled(true);
}

void TrashController::Spawn() {
    HexGridManager* board = hexGridManager.get();
    if (board != nullptr) {
        board->EndPowerUpMove();
        // The replacement the rules chose, or the end of the game when nothing fits.
        board->SpawnModelPiece();
    }
    throwing_ = false;
    // Lifted last, so that no other power-up can start before the new piece is in place.
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(true);
}

HexGridPos TrashController::GetHexPlacePos(const HexGridManager& board, int column) {
    const model::Cell at = model::ReplacementLanding(board.Model().board, column);
    return HexGridPos(at.x, at.y);
}

std::vector<HexGridPos> TrashController::GetNearestHexs(const HexGridManager& board, int row, int column) {
    std::array<model::Cell, 5> near{};
    // Model cells are column first, while this method takes the row first. Only the first `count`
    // entries of `near` are filled.
    const int count = model::NumbersAround(board.Model().board, {column, row}, near);
    std::vector<HexGridPos> out;
    for (int i = 0; i < count; ++i) out.emplace_back(near[static_cast<size_t>(i)].x, near[static_cast<size_t>(i)].y);
    return out;
}

int TrashController::GetMatchNumber(const HexGridManager& board, const std::vector<HexGridPos>& nearestHexs) {
    std::array<model::Cell, 5> near{};
    int count = 0;
    for (const HexGridPos& p : nearestHexs) {
        // The model takes five cells at most, so further positions are dropped; `count` keeps the
        // unused zeroed entries from being read as cell (0, 0).
        if (count < 5) near[static_cast<size_t>(count++)] = {p.x, p.y};
    }
    return model::MatchNumber(board.Model().board, near, count);
}

}  // namespace tazzle
