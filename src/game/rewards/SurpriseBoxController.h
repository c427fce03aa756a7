// The surprise box in the header: every boxFillScore points scored since it was last opened fill
// it, shown in tenths; a full box shakes, and a tap on it opens the popup that offers it for a
// video. Where the filling began is the game's: a new game starts it empty, and a resumed game
// has the box as it was left.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace tazzle {

class SurpriseBoxController : public engine::Component {
public:
    static constexpr float maxPositionY = 140.0f;  // the mask's travel, in canvas units

    // Authored.
    engine::Ref<engine::GameObject> surpriseBoxPanel;
    engine::Ref<engine::RectTransform> mask;
    engine::Ref<engine::RectTransform> surpriseBoxActive;  // the lit box inside the mask
    engine::Ref<engine::Animator> animator;

    float boxFillScore = 500.0f;

    void Start() override;
    void Update() override;

    // Shows the fill for `score`.
    void Refresh(int score);
    void ClickSurpriseBox();
    // The filling starts again from `score`.
    void SucceedSurpriseBox(int score);
    // The score at which the current filling began: the game's, so an opened box stays opened
    // through a quit and a resume.
    int SurpriseBoxScore() const;
    bool IsFull(int score) const;
    // The fill shown, in percent: 0, 10, ... 100.
    int ShownPercent() const { return shownPercent_; }

private:
    void ApplyShake();

    int shownPercent_ = 0;
    bool full_ = false;
};

}  // namespace tazzle
