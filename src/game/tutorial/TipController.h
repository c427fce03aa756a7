// The tutorial, taught on the real board in three stages during the first games: a drag (a
// given three-tile piece and a thumb showing how to carry it up), a tap (a given four-tile piece
// that only turns, and a thumb tapping it) and merges (five in one game, the third to the fourth
// in slow motion). A stage passed is stored at once and never taken back but by a reset; the
// controller leaves the scene when the tutorial is done.
#pragma once

#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "engine/UiText.h"

namespace tazzle {

class HexGridManager;
class HexGroup;

enum class TipStatus { Tip1Completed = 1, Tip2Completed = 2, Tip3Completed = 3 };

class TipController : public engine::Component {
public:
    static const std::string KeyTipStatus;
    static constexpr float dragHintDistance = 0.4f;  // the thumb goes once the piece is carried this far
    static constexpr float tapRadius = 0.8f;
    static constexpr float mergeSlowMotion = 0.6f;
    static constexpr int slowMotionMerge = 3;  // from this merge to the next
    static constexpr int mergesToFinish = 5;
    // The merge stage's line, under the waiting piece as the first two stages' are.
    static constexpr const char* mergeHint = "Join 3 equal numbers to merge them";
    // The line fades this long (game time) when the tutorial is done, before the layer goes.
    static constexpr float endFadeSeconds = 0.8f;

    static bool IsTip1Completed();
    static bool IsTip2Completed();
    static bool IsTipCompleted();
    static void ResetTip();

    // Authored.
    engine::Ref<engine::Animator> animator;  // "TipThumbDrag", "TipThumbTap", "Stop"
    engine::Ref<engine::GameObject> thumb;
    engine::Ref<engine::GameObject> rotateArrowAnimation;  // beside the waiting piece
    engine::Ref<engine::ui::Text> hintText;                // what the hand shows, in words
    // Found when created.
    engine::Ref<HexGridManager> hexGridManager;
    engine::Ref<engine::GameObject> hexGridManagerObj;
    engine::Ref<engine::GameObject> canvas;

    bool isRotate = false;
    bool isMatchTextShowed = false;
    engine::Ref<engine::GameObject> tip1HexGroup;
    engine::Ref<engine::GameObject> tip2HexGroup;
    engine::Vector2 touchStartPosition;
    bool isHold = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Tip1();
    void Tip2();
    void StopAnimator();
    // The canvas's anchored position of a world point seen through the main camera.
    engine::Vector2 GetScreenPosition(engine::Vector3 world) const;
    // From a release in the drag stage until the tap stage's piece is given, or the release is
    // found not to have launched the piece.
    bool CheckingDrop() const { return checkingDrop_; }

private:
    static void ChangeTipStatus(TipStatus newStatus);
    void ShowTip1();
    void ShowTip2();
    void ShowMergeHint();
    void Finish();
    void PlaceHintLayer();
    engine::Sequence IsSuccesTip1();
    // Makes a copy of the piece template `index` the waiting piece.
    engine::GameObject* SpawnTemplate(size_t index);
    engine::Vector2 PointerWorld() const;
    // The game's time scale, noted as the tutorial's doing while it is not 1.
    void SetTimeScale(float scale);

    bool checkingDrop_ = false;
    bool rampRunning_ = false;
    bool slowedTime_ = false;
    bool finishing_ = false;
    bool mergeHintShown_ = false;
};

}  // namespace tazzle
