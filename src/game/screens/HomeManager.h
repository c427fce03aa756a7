// The home screen: best score, coin balance, and the way into a game.
#pragma once

#include "engine/Component.h"
#include "engine/UiText.h"

namespace tazzle {

class ScoreManager;
class CoinManager;

class HomeManager : public engine::Component {
public:
    engine::Ref<engine::ui::Text> bestScoreText;  // authored
    engine::Ref<engine::ui::Text> coin;           // authored
    engine::Ref<CoinManager> coinManager;         // authored

    void Awake() override;
    void OnEnable() override;

private:
    ScoreManager* scoreManager = nullptr;
};

}  // namespace tazzle
