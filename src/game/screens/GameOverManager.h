// The game-over screen: counts the final score up, shows the best score, offers once per game
// a revive by video with a five-second countdown, then settles with retry and the bottom bar.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/UiText.h"

namespace tazzle {

class PanelManager;
class ScoreManager;
class SocialManager;

class GameOverManager : public engine::Component {
public:
    static constexpr double reviveShare = 0.35;  // of the day's best, to be offered a revive

    engine::Ref<engine::ui::Text> bestScoreText;        // authored
    engine::Ref<engine::ui::Text> scoreText;            // authored
    engine::Ref<engine::GameObject> tapToContinueButton;  // authored
    engine::Ref<engine::GameObject> reviveText;         // authored
    engine::Ref<engine::GameObject> reviveButton;       // authored
    engine::Ref<engine::GameObject> retryButton;        // authored
    std::array<engine::Ref<engine::GameObject>, 6> numbers;  // authored: digits 0..5
    engine::Ref<engine::GameObject> buttonBottom;       // authored
    PanelManager* panelManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    SocialManager* socialManager = nullptr;
    int reviveSecondsLeft = 5;

    void Awake() override;
    void OnEnable() override;

    void OnClickTapToContinueButton();
    void OnClickReviveButton();
    void OnClickRetryButton();
    void OnClickLeaderboardButton();
    void OnClickShareButton();
    void OnClickRateButton();
    void OnReviveCountdownAnimationFinished();

    // Whether a game ending at `score` is offered a revive.
    static bool IsReviveOffered(bool reviveRequested, bool rewardLoaded, int score, int bestScore24);

private:
    engine::Sequence CountUp();
    engine::Sequence ReviveCountdown();
    void ShowReviveOffer();
    void Fit(bool finalState);
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

    engine::SequenceId countdown_ = 0;
};

}  // namespace tazzle
