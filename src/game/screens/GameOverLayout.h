// Places the game-over screen's bottom bar for the screen shape, each time it is shown, and fits
// the card to what it holds: tall while the revive countdown is on it, no taller than the
// score, retry and the bar once the screen has settled.
#pragma once

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace tazzle {

class GameOverLayout : public engine::Component {
public:
    engine::Ref<engine::RectTransform> bottomButtons;  // authored
    engine::Ref<engine::RectTransform> card;           // authored

    static constexpr float cardWidth = 960.0f;
    // The offer's card runs from this far below the top (and below a status bar) ...
    static constexpr float offerTopMargin = 160.0f;
    // ... to this far above the bottom.
    static constexpr float offerBottomMargin = 200.0f;
    // The settled card ends this far below the bar's middle, so the bar sits inside it
    // wherever the bar is placed.
    static constexpr float finalBelowBar = 140.0f;
    static constexpr float finalHeight = 1040.0f;

    void OnEnable() override;
    void OnScreenResized() override { OnEnable(); }
    void Place(bool finalState);
};

}  // namespace tazzle
