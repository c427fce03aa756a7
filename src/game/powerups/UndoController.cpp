/*
 * Takes back the last drop by having the model restore its recorded moment, then rebuilding the
 * scene from it. UndoClick pays with a charge or a video, and both lead to Undo, which commits the
 * model, replaces the tiles and the waiting piece, and starts MoveFirstPosition to slide that
 * piece in. The button's look is derived afresh from the model, the network and the video in
 * Refresh, which enabling, resuming, a launch and a network change all call. Power-ups are blocked
 * from Undo until the slide ends.
 */
#include "game/powerups/UndoController.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Canvas.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/screens/CounterText.h"
#include "game/screens/InternetChecker.h"
#include "game/services/AdManager.h"
#include "game/tutorial/TipController.h"

namespace tazzle {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Sequence;
using engine::Vector3;

namespace {

// How far above its resting place the restored piece starts its slide.
constexpr float kDropInHeight = 3.0f;

}  // namespace

int UndoController::UndoQty() {
    // While a board exists its model holds the true stock. Without one the saved value is read,
    // and a negative one counts as 0.
    if (HexGridManager* board = HexGridManager::Current()) return board->Model().undoStock;
    return std::max(0, PlayerPrefs::GetInt(PrefsUndoQty, 0));
}

void UndoController::Credit(int charges) {
    HexGridManager* board = HexGridManager::Current();
    if (board == nullptr) return;
    model::AddUndoCharges(board->Model(), charges);
    board->Commit();
}

bool UndoController::UndoUsed() {
    if (HexGridManager* board = HexGridManager::Current()) return board->Model().undoUsed;
    return PlayerPrefs::GetInt(PrefsUndoUsed, 0) == 1;
}

void UndoController::OnEnable() { Refresh(); }
void UndoController::OnApplicationPause(bool /*paused*/) { Refresh(); }

// With an empty stock the button waits for a network to offer its video. Asking the device
// is a system call, so it is asked about once a second, not every frame.
void UndoController::Update() {
    const double now = engine::Time::realtimeSinceStartup();
    // The first call gets through whatever the clock says, because networkChecked_ is still false.
    // After a check at 10.0 s, one at 10.5 s is skipped and one at 11.0 s asks again.
    if (now - networkCheckedAt_ < NetworkCheckSeconds && networkChecked_) return;
    networkCheckedAt_ = now;
    const bool reachable = InternetChecker::Status();
    // The first answer is only stored, as there is nothing to compare it with; later a Refresh is
    // spent only on a change.
    if (networkChecked_ && reachable != networkReachable_) {
        networkReachable_ = reachable;
        Refresh();
        return;
    }
    networkChecked_ = true;
    networkReachable_ = reachable;
}

void UndoController::UpdateHexGrid(const HexGridManager::Grid& /*hexGrid*/, GameObject* /*nextHexGroup*/) {
    Refresh();
}

void UndoController::SetAlpha(float alpha) {
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) group->alpha = alpha;
}

void UndoController::Refresh() {
    // Nothing is lost by skipping a hidden button, since OnEnable refreshes it.
    if (!gameObject()->activeInHierarchy()) return;
    HexGridManager* board = hexGridManager.get();
    // With no stock a video pays: it needs the network, and a video to be had.
    if (!TipController::IsTip2Completed() || UndoUsed() || board == nullptr || board->IsHexGridEmpty() ||
        (UndoQty() <= 0 && (!InternetChecker::Status() || !AdManager::RewardReady()))) {
        Disable();
        return;
    }
    // A stock of 3 gets here even offline, because the network and the video are asked about only
    // when the stock is empty.
    SetAlpha(1.0f);
    ShowStock();
    if (engine::ui::Button* button = undoButton.get()) button->interactable = true;
}

void UndoController::Disable() {
    if (engine::ui::Button* button = undoButton.get()) button->interactable = false;
    SetAlpha(0.5f);
    ShowStock();
}

// The stock in its badge, or the video in its place when there is none.
void UndoController::ShowStock() {
    const int stock = UndoQty();
    if (engine::ui::Image* icon = undoIcon.get()) icon->SetEnabled(true);
    // The badge and the video mark share one test, so exactly one of them shows: a stock of 2
    // shows the badge, 0 the video.
    if (GameObject* bg = hexBtnBg.get()) bg->SetActive(stock > 0);
    if (GameObject* v = video.get()) v->SetActive(stock <= 0);
    if (engine::ui::Text* text = number.get()) text->text = stock > 0 ? CounterText(stock, BadgeDigits) : std::string();
}

void UndoController::UndoClick() {
    GameManager* game = GameManager::Instance;
    HexGridManager* board = hexGridManager.get();
    if (game == nullptr || !game->IsPowerUpAble() || board == nullptr || board->Spawnable()) return;
    // A strike or a throw still running would go on over the board the undo puts back.
    if (board->IsMoveInProgress()) return;
    if (UndoQty() > 0) {
        Undo(false);
        return;
    }
    engine::ui::Button* button = undoButton.get();
    // Off before the video is requested, so a second tap cannot ask for another. It is turned on
    // again below if none is loaded, or in the callback.
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    engine::Ref<UndoController> self(this);
    AdManager::Instance->ShowReward([self](bool success) {
        UndoController* undo = self.get();
        if (undo == nullptr) return;
        // Done before the result is looked at, so a failed video leaves the button pressable.
        // After a success, Undo and Refresh settle its final state.
        if (engine::ui::Button* b = undo->undoButton.get()) b->interactable = true;
        if (!success) return;
        undo->Undo(true);
        undo->Refresh();
    });
}

void UndoController::Undo(bool byVideo) {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    // The game goes back to the moment before the drop, paid with a charge, and is stored so.
    if (!model::Undo(board->Model(), byVideo)) return;
    // If the model refuses the undo we have already returned, with the scene untouched and nothing
    // blocked.
    board->RecordMove(model::Move::MakeUndo(byVideo));
    board->Commit();
    board->BeginPowerUpMove();
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(false);
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();

    board->DeleteAllHex();
    GameObject* oldPiece = board->nextHexGroup.get();
    // Counted down so that removing a child cannot shift the ones still to visit. The old piece is
    // spared here because it is destroyed by itself below, whether or not it is a child of the
    // board.
    for (int i = board->gameObject()->childCount() - 1; i >= 0; --i) {
        GameObject* child = board->gameObject()->child(i);
        if (child != oldPiece) engine().Destroy(child);
    }
    const model::Game& game = board->Model();
    for (int c = 0; c < HexGridManager::column; ++c) {
        for (int r = 0; r < HexGridManager::row; ++r) {
            const int n = game.board.At(c, r);
            // Zero or less is an empty cell, which gets no tile.
            if (n <= 0) continue;
            GameObject* tile = engine().Instantiate(hexagon, board->transform());
            const engine::Vector2 p = HexGridManager::GetPosition(HexGridPos(c, r));
            tile->transform().SetPosition({p.x, p.y, 0.0f});
            Hex* hex = tile->GetComponent<Hex>();
            hex->HexNumber(n);
            board->hexGrid[static_cast<size_t>(c)][static_cast<size_t>(r)] = hex;
        }
    }
    // Only after the whole grid is filled, so that the links are made from the complete restored
    // board.
    if (ConnectionManager* links = board->connectionManager.get()) links->MakeConnections();
    if (oldPiece != nullptr) engine().Destroy(oldPiece);
    board->nextHexGroup.reset();
    board->Spawn(board->MakePiece(game.piece));
    board->ShowAtRest();
    Disable();
    StartSequence(MoveFirstPosition());
}

Sequence UndoController::MoveFirstPosition() {
    // Its destructor lifts the block however the sequence ends: at the finish, at the early
    // co_return, or if it is destroyed while waiting for a frame. The board is held by Ref because
    // it may be gone by then.
    struct EndMove {
        engine::Ref<HexGridManager> board;
        ~EndMove() {
            if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(true);
            if (HexGridManager* b = board.get()) b->EndPowerUpMove();
        }
    } end{hexGridManager};
    HexGridManager* board = hexGridManager.get();
    GameObject* piece = board != nullptr ? board->nextHexGroup.get() : nullptr;
    if (piece == nullptr) co_return;
    engine::Ref<GameObject> held(piece);
    // The piece already stands at its resting place, so that is read first and the start raised
    // above it: resting at y = -2, it slides from 1 to -2.
    const Vector3 start = piece->transform().position() + Vector3{0.0f, kDropInHeight, 0.0f};
    const Vector3 finish = start - Vector3{0.0f, kDropInHeight, 0.0f};
    piece->transform().SetPosition(start);
    float t = 0.0f;
    while (t < 1.0f) {
        // Three per second makes the slide last a third of a second: 0.05 a frame at a deltaTime
        // of 1/60, so about 20 frames. The cap at 1 makes the last step land exactly on `finish`.
        t = std::min(1.0f, t + engine::Time::deltaTime() * 3.0f);
        if (GameObject* p = held.get()) p->transform().SetPosition(Vector3::Lerp(start, finish, t));
        co_await engine::NextFrame();
    }
    if (GameObject* p = held.get()) {
        // Set after the slide, so the group's default position is where the piece rests and not a
        // point on the way down.
        if (auto* group = p->GetComponent<HexGroup>()) group->DefaultPos(p->transform().position());
    }
}

}  // namespace tazzle
