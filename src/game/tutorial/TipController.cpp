/*
 * Teaches the drag, the tap and the merges by polling the pointer and the board each frame. Start
 * picks the stage from the stored status; the drag stage gives a piece, and a release in Update
 * starts a sequence that checks the launch and then hands over to the tap stage. Update judges the
 * tap itself, then shows the merge line and counts merges until the controller destroys itself.
 * The two piece handles double as stage markers: a stage's part of Update runs only while its
 * piece is set. The stage passed lives in the board's model, so every write to it needs a board.
 */
#include "game/tutorial/TipController.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"

namespace tazzle {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

const std::string TipController::KeyTipStatus = "TipStatus";

namespace {

// The stage passed, as the game keeps it (and, before a game's scene exists, as it was stored).
int Status() {
    if (HexGridManager* board = HexGridManager::Current()) return board->Model().tipStatus;
    return engine::PlayerPrefs::GetInt(TipController::KeyTipStatus, 0);
}

// Without a board this does nothing: the stage is written through the board's model and its
// Commit, and unlike the read above there is no fallback to the preferences.
void SetStatus(int status) {
    HexGridManager* board = HexGridManager::Current();
    if (board == nullptr) return;
    board->Model().tipStatus = status;
    board->Commit();
}

}  // namespace

// The status is the number of the last stage passed, so a later stage implies the earlier ones: 2
// makes the first two tests true and the third false.
bool TipController::IsTip1Completed() { return Status() > 0; }
bool TipController::IsTip2Completed() { return Status() > 1; }
bool TipController::IsTipCompleted() { return Status() > 2; }
void TipController::ResetTip() { SetStatus(0); }

// Only ever raises the status: with 2 stored, reporting stage 1 again changes nothing. ResetTip
// has to go straight to SetStatus because it lowers the value.
void TipController::ChangeTipStatus(TipStatus newStatus) {
    const int status = static_cast<int>(newStatus);
    if (Status() < status) SetStatus(status);
}

void TipController::Awake() {
    if (GameObject* board = engine().Find("HexGridManager")) {
        hexGridManagerObj = board;
        hexGridManager = board->GetComponent<HexGridManager>();
    }
    canvas = engine().Find("Canvas");
}

void TipController::Start() {
    // The early return matters, as the object is on its way out and must not give a piece or touch
    // the animator.
    if (IsTipCompleted()) {
        engine().Destroy(gameObject());
        return;
    }
    // With status 2 no piece is given; stopping the animator brings it to "Stopped", the state
    // Update waits for before it shows the merge line. With status 0 or 1 the tutorial begins
    // again at the drag, as the tap stage is reached only through it.
    if (IsTip2Completed()) {
        StopAnimator();
    } else {
        Tip1();
    }
    PlaceHintLayer();
}

// The slow motion is the whole game's: a scene left in the middle of it must not take it along.
void TipController::OnDestroy() {
    // Resets the scale only if this controller was the last to slow it through its own setter; a
    // scale set by others is left alone.
    if (slowedTime_ && engine::Time::timeScale() != 1.0f) engine::Time::SetTimeScale(1.0f);
}

void TipController::SetTimeScale(float scale) {
    slowedTime_ = scale != 1.0f;
    engine::Time::SetTimeScale(scale);
}

// Turns pixels into canvas units measured from the canvas centre. On a 1080 by 1920 screen with a
// scale factor of 2 the canvas is 540 by 960, so pixel (810, 480) becomes (540 * 810 / 1080 - 270,
// 960 * 480 / 1920 - 480) = (135, -240). With no canvas or main camera the result is a default
// vector.
Vector2 TipController::GetScreenPosition(Vector3 world) const {
    GameObject* root = canvas.get();
    auto* c = root != nullptr ? root->GetComponent<engine::Canvas>() : nullptr;
    engine::Camera* camera = engine::Camera::main();
    if (c == nullptr || camera == nullptr) return {};
    const float screenW = static_cast<float>(engine().ScreenWidth());
    const float screenH = static_cast<float>(engine().ScreenHeight());
    const float k = c->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight());
    const float w = screenW / k;
    const float h = screenH / k;
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {w * s.x / screenW - w * 0.5f, h * s.y / screenH - h * 0.5f};
}

// Centred on the waiting piece, wherever the screen's shape puts it.
void TipController::PlaceHintLayer() {
    GameObject* arrow = rotateArrowAnimation.get();
    auto* rect = GetComponent<engine::RectTransform>();
    if (arrow == nullptr || rect == nullptr) return;
    rect->anchoredPosition = GetScreenPosition(arrow->transform().position());
}

// Index 1 asks for the four-tile shape, any other for the three-tile one. The size check comes
// first, so a board without that template yields null and the callers must cope with it.
GameObject* TipController::SpawnTemplate(size_t index) {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr || board->hexGroupTemplates.size() <= index) return nullptr;
    return board->SpawnGiven(index == 1 ? model::Shape::Four : model::Shape::Three);
}

void TipController::Tip1() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    if (!tip1HexGroup) {
        // Whatever piece waits (dealt, or brought back with a saved game) makes way for the
        // given one.
        GameObject* owner = board->gameObject();
        // Runs from the last child down, so that a child leaving the list cannot shift one still
        // to be visited. Spawned pieces are recognised by their template's name with "(Clone)"
        // added.
        for (int i = owner->childCount() - 1; i >= 0; --i) {
            GameObject* child = owner->child(i);
            for (const engine::Template& t : board->hexGroupTemplates) {
                if (child->name == t.name + "(Clone)" && !child->IsDestroying()) {
                    engine().Destroy(child);
                    break;
                }
            }
        }
        tip1HexGroup = SpawnTemplate(0);
    }
    ShowTip1();
}

void TipController::Tip2() {
    for (GameObject* piece : engine().FindGameObjectsWithTag("HexGroup")) {
        // Height tells the pieces apart: only those below -1.5 are cleared, so one that has
        // already flown higher stays.
        if (piece->transform().position().y < -1.5f && !piece->IsDestroying()) engine().Destroy(piece);
    }
    GameObject* piece = SpawnTemplate(1);
    tip2HexGroup = piece;
    if (piece != nullptr) {
        // With its control off the piece cannot be dragged away; Update watches for the tap and
        // switches the control back on when it comes.
        if (auto* control = piece->GetComponent<HexGroupControl>()) control->SetEnabled(false);
    }
    Invoke("ShowTip2", 0.3f, [this] { ShowTip2(); });
}

void TipController::ShowTip1() {
    if (engine::ui::Text* text = hintText.get()) text->text = "Drag the piece up into the board";
    if (GameObject* t = thumb.get()) t->SetActive(true);
    if (engine::Animator* a = animator.get()) a->SetTrigger("TipThumbDrag");
}

void TipController::ShowTip2() {
    if (engine::ui::Text* text = hintText.get()) text->text = "Tap the piece to turn it";
    if (GameObject* t = thumb.get()) t->SetActive(true);
    if (engine::Animator* a = animator.get()) a->SetTrigger("TipThumbTap");
}

void TipController::StopAnimator() {
    engine::Animator* a = animator.get();
    // Update calls this on every held frame past the drag distance, so once the animator has
    // stopped the call must be free of effect.
    if (a == nullptr || a->CurrentStateName() == "Stopped") return;
    // Clears the hand's triggers first, so that one not yet taken up cannot bring the hand back
    // after the stop.
    a->ResetTrigger("TipThumbDrag");
    a->ResetTrigger("TipThumbTap");
    a->SetTrigger("Stop");
    if (GameObject* t = thumb.get()) t->SetActive(false);
}

Vector2 TipController::PointerWorld() const {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return {};
    return camera->ScreenToWorldPoint(engine::Input::mousePosition()).xy();
}

void TipController::Update() {
    const bool released = engine::Input::GetMouseButtonUp(0);
    const bool pressed = engine::Input::GetMouseButtonDown(0);
    // The release is handled before the press, so a frame that has both ends with the pointer
    // held.
    if (released) isHold = false;
    if (pressed) isHold = true;
    // Presses on a popup over the game are the popup's, not the piece's.
    GameManager* game = GameManager::Instance;
    const bool inPlay = game != nullptr && game->IsPlay();

    if (GameObject* piece = tip1HexGroup.get()) {
        HexGridManager* board = hexGridManager.get();
        // Distance is measured from the first template's position. Without a template the piece's
        // own position stands in, which makes the distance 0 and leaves the thumb showing.
        const Vector3 rest = board != nullptr && !board->hexGroupTemplates.empty()
                                 ? board->hexGroupTemplates[0].position
                                 : piece->transform().position();
        const Vector3 at = piece->transform().position();
        const float dx = at.x - rest.x, dy = at.y - rest.y;
        // Compares squares to spare a root: a piece moved by (0.3, 0.3) gives 0.18, above 0.4 *
        // 0.4 = 0.16, and the thumb goes.
        if (dx * dx + dy * dy > dragHintDistance * dragHintDistance && isHold) StopAnimator();
        // Any release starts the check, even one that did not throw the piece; the sequence finds
        // that out. The flag keeps a second check from starting meanwhile.
        if (released && !checkingDrop_) StartSequence(IsSuccesTip1());
    }

    engine::Animator* a = animator.get();
    if (GameObject* piece = tip2HexGroup.get(); piece != nullptr && inPlay && a != nullptr && a->IsInState("TipThumb")) {
        auto* group = piece->GetComponent<HexGroup>();
        if (pressed) {
            touchStartPosition = PointerWorld();
            if (group != nullptr) {
                const Vector2 d = touchStartPosition - group->DefaultPos().xy();
                // A tap needs both ends within the radius: the press is remembered here and the
                // release is tested below, so sliding onto the piece does not turn it.
                if (d.x * d.x + d.y * d.y <= tapRadius * tapRadius) isRotate = true;
            }
        }
        if (released) {
            // With no group the offset is set far outside the radius, so the distance test fails
            // by itself.
            const Vector2 d = group != nullptr ? PointerWorld() - group->DefaultPos().xy() : Vector2{1e6f, 0.0f};
            if (d.x * d.x + d.y * d.y <= tapRadius * tapRadius && isRotate && group != nullptr) {
                piece->transform().SetPosition(group->DefaultPos());
                if (auto* control = piece->GetComponent<HexGroupControl>()) {
                    // The control was switched off when the piece was given; from here on the
                    // player can use the piece as any other.
                    control->SetEnabled(true);
                    control->Rotate();
                }
                // Letting go of the handle closes the tap stage, so this block is not entered
                // again, and it is one of the conditions for the merge line.
                tip2HexGroup = nullptr;
                StopAnimator();
                ChangeTipStatus(TipStatus::Tip2Completed);
                // The power-ups wait for this stage; they need not wait for the next drop too.
                if (HexGridManager* board = hexGridManager.get()) board->RefreshPowerUps();
            }
            isRotate = false;
        }
    }

    // The merge stage comes once the piece has been turned, whichever game it falls in.
    // (Once the tap stage's hand has gone, so the two never fight over the line.)
    if (!mergeHintShown_ && IsTip2Completed() && !tip2HexGroup && !checkingDrop_ && a != nullptr &&
        a->CurrentStateName() == "Stopped") {
        ShowMergeHint();
    }

    HexGridManager* board = hexGridManager.get();
    const int merges = board != nullptr ? board->MergeCount() : 0;
    if (merges < slowMotionMerge) return;
    // Merge 3 sets the scale to 0.6 once, and the first frame that counts 4 or more puts it back
    // to 1. While the ramp of the drag stage runs, the scale is left to it.
    if (merges == slowMotionMerge && !isMatchTextShowed) {
        isMatchTextShowed = true;
        SetTimeScale(mergeSlowMotion);
    } else if (merges > slowMotionMerge && slowedTime_ && !rampRunning_) {
        SetTimeScale(1.0f);
    }
    // The count stays at 5 or more during the 0.2 second delay, so the flag is what keeps Finish
    // from being queued on every frame.
    if (merges >= mergesToFinish && !finishing_) {
        finishing_ = true;
        Invoke("Finish", 0.2f, [this] { Finish(); });
    }
}

void TipController::ShowMergeHint() {
    mergeHintShown_ = true;
    if (engine::ui::Text* text = hintText.get()) text->text = mergeHint;
    if (engine::Animator* a = animator.get()) a->SetTrigger("TipMerge");
}

// Stored as done at once; the line fades out before the layer goes, so the end is seen.
void TipController::Finish() {
    ChangeTipStatus(TipStatus::Tip3Completed);
    if (engine::Animator* a = animator.get()) a->SetTrigger("TipDone");
    Invoke("Finished", endFadeSeconds, [this] { engine().Destroy(gameObject()); });
}

// After a release in the drag stage: did it send the given piece up into the board? If so, a
// short slow-motion ramp, and the tap stage once the next piece has come.
engine::Sequence TipController::IsSuccesTip1() {
    // Set before the first wait, so the next release already sees it; it also holds back the merge
    // line until the tap piece is given.
    checkingDrop_ = true;
    // The short wait lets the piece react to the release before its action is read.
    co_await engine::Seconds(0.02);
    GameObject* piece = tip1HexGroup.get();
    auto* group = piece != nullptr ? piece->GetComponent<HexGroup>() : nullptr;
    const bool launched = group != nullptr && (group->Action() == HexGroup::Actions::Up ||
                                               group->Action() == HexGroup::Actions::ToTarget);
    if (!launched) {
        checkingDrop_ = false;
        ShowTip1();
        co_return;
    }
    // The loop below ends at exactly 1, so the scale must first leave it. It then runs 0.99, 0.83,
    // 0.67, 0.51, 0.35, 0.19, and as 0.19 is under 0.2 it jumps back to 1.
    SetTimeScale(0.99f);
    tip1HexGroup = nullptr;
    rampRunning_ = true;
    while (engine::Time::timeScale() != 1.0f) {
        if (engine::Time::timeScale() < 0.2f) {
            SetTimeScale(1.0f);
        } else {
            SetTimeScale(engine::Time::timeScale() - 0.16f);
            co_await engine::Seconds(0.017);
        }
    }
    rampRunning_ = false;
    // The next piece has come once another waits than the one just let go.
    HexGridManager* board = hexGridManager.get();
    // The old piece may be gone by now, so its pointer is only compared and never followed. The
    // board is fetched again after each wait for the same reason, and a vanished board ends the
    // loop.
    while (board != nullptr && (!board->nextHexGroup || board->nextHexGroup.get() == piece || board->Spawnable())) {
        co_await engine::Seconds(0.01);
        board = hexGridManager.get();
    }
    ChangeTipStatus(TipStatus::Tip1Completed);
    // No wait stands between clearing the flag and giving the tap piece, so Update never runs in
    // the gap and cannot take the tap stage for finished.
    checkingDrop_ = false;
    Tip2();
}

}  // namespace tazzle
