// The game-over screen: counts the final score up, shows the best score, offers once per game
// a revive by video with a five-second countdown, then settles with retry and the bottom bar.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"

namespace tazzle {

class PanelManager;
class ScoreManager;
class SocialManager;

class GameOverManager : public engine::Component {
public:
    static constexpr double reviveShare = 0.35;  // of the day's best, to be offered a revive
    // The full board stays in sight this long after the losing drop before the card fades in
    // over it, so the player sees how the game ended.
    static constexpr double boardMomentSeconds = 0.8;
    static constexpr double fadeInSeconds = 0.25;
    // A tap declines the revive only if it began this long after the card was all there: a
    // finger already on its way to the next piece is not an answer.
    static constexpr double tapGuardSeconds = 0.6;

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
    // The full-screen button's own press: counted only once the card has been up a moment.
    void OnTapToContinue(const engine::ui::Button& tap);
    void OnClickReviveButton();
    void OnClickRetryButton();
    void OnClickLeaderboardButton();
    void OnClickShareButton();
    void OnClickRateButton();
    void OnClickHomeButton();
    void Update() override;
    void OnReviveCountdownAnimationFinished();

    // Whether the card is all there and a tap on it now counts.
    bool TakesTaps() const;

    // Whether a game ending at `score` is offered a revive.
    static bool IsReviveOffered(bool reviveRequested, bool rewardLoaded, int score, int bestScore24);

private:
    engine::Sequence CountUp();
    engine::Sequence ReviveCountdown();
    engine::Sequence Reveal(double moment);
    void ShowReviveOffer();
    void Fit(bool finalState);
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

    engine::SequenceId countdown_ = 0;
    bool offered_ = false;
    // The moves of the game when the revive button hid the screen: shown again on the same board
    // (the video failed), the screen comes back at once, without the moment over the board.
    long long reviveAtMove_ = -1;
    bool settled_ = false;
    // Real time at which the card was all there; until then, no control on the screen counts.
    double revealedAt_ = 1e300;
};

}  // namespace tazzle
