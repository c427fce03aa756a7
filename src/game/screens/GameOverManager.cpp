/*
 * Runs the game-over screen from the moment it is enabled. OnEnable hides the controls, starts the
 * score count and chooses between the revive offer and the settled state. The offer ends by a tap,
 * by the countdown running out or by the revive button. The ways that give up the revive meet in
 * OnClickTapToContinueButton, which settles the screen and tells GameManager the game is over.
 * countdown_ holds the running countdown's id, 0 when there is none.
 */
#include "game/screens/GameOverManager.h"

#include <string>

#include "engine/Time.h"
#include "game/game/GameManager.h"
#include "game/screens/GameOverLayout.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "game/scoring/ScoreManager.h"
#include "game/services/AdManager.h"
#include "game/services/SocialManager.h"

namespace tazzle {

void GameOverManager::SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

// Each manager may be absent from the parents and stay null, so the methods below test before use.
void GameOverManager::Awake() {
    panelManager = GetComponentInParent<PanelManager>();
    scoreManager = GetComponentInParent<ScoreManager>();
    socialManager = GetComponentInParent<SocialManager>();
}

bool GameOverManager::IsReviveOffered(bool reviveRequested, bool rewardLoaded, int score, int bestScore24) {
    if (reviveRequested || !rewardLoaded) return false;
    // A score of 0 is never worth a revive, even against a best of 0.
    if (score <= 0) return false;
    // Against a best of 1000, 350 is offered a revive and 349 is not. The division is in floating
    // point, so a best of 0 gives infinity for a positive score, and the offer is made.
    return static_cast<double>(score) / static_cast<double>(bestScore24) >= reviveShare;
}

void GameOverManager::OnEnable() {
    // The screen can be enabled more than once in a game, so whatever an earlier showing left
    // visible is hidden first.
    for (const auto* o : {&tapToContinueButton, &reviveText, &reviveButton, &retryButton, &buttonBottom}) {
        SetShown(*o, false);
    }
    for (const auto& digit : numbers) SetShown(digit, false);
    StartSequence(CountUp());
    int score = scoreManager != nullptr ? scoreManager->Score() : 0;
    int best = scoreManager != nullptr ? scoreManager->GetBestScore() : 0;
    // Without a score manager both values are 0, so this branch is entered only when the pointer
    // is set.
    if (score > best) {
        scoreManager->StoreBestAndLastScore();
        best = score;
    }
    if (engine::ui::Text* text = bestScoreText.get()) text->text = "Best Score " + std::to_string(best);
    bool requested = GameManager::Instance != nullptr && GameManager::Instance->IsReviveRequested();
    bool loaded = AdManager::Instance != nullptr && AdManager::Instance->IsRewardLoaded();
    int best24 = scoreManager != nullptr ? scoreManager->GetBestScore24() : 0;
    if (IsReviveOffered(requested, loaded, score, best24)) {
        ShowReviveOffer();
    } else {
        OnClickTapToContinueButton();
    }
    // Comes after the offer is decided, so this game's score has not yet been written here as the
    // 24-hour best it is measured against.
    if (scoreManager != nullptr) scoreManager->StoreBestScore24();
}

engine::Sequence GameOverManager::CountUp() {
    float t = 0.0f;
    int score = scoreManager != nullptr ? scoreManager->Score() : 0;
    while (t < 1.0f) {
        t += 2.0f * engine::Time::deltaTime();
        // t grows by 2 a second, so the count takes about half a second. A score of 300 shows 120
        // at t = 0.4, and the min makes the last frame land on 300 even when t overshoots 1.
        float shown = static_cast<float>(score) * std::min(t, 1.0f);
        if (engine::ui::Text* text = scoreText.get()) text->text = std::to_string(engine::Mathf::RoundToInt(shown));
        co_await engine::NextFrame();
    }
}

void GameOverManager::Fit(bool finalState) {
    if (auto* layout = GetComponent<GameOverLayout>()) layout->Place(finalState);
}

void GameOverManager::ShowReviveOffer() {
    Fit(false);
    SetShown(tapToContinueButton, true);
    SetShown(reviveText, true);
    SetShown(reviveButton, true);
    SetShown(retryButton, false);
    SetShown(buttonBottom, false);
    countdown_ = StartSequence(ReviveCountdown());
}

// Real time: the offer lasts five seconds however the game's time is scaled.
engine::Sequence GameOverManager::ReviveCountdown() {
    // Counts down the member itself, so that OnClickReviveButton can hand the seconds left to
    // Revive.
    while (reviveSecondsLeft > 0) {
        for (const auto& digit : numbers) SetShown(digit, false);
        // The min keeps the index inside the six digits. Starting from 5 the loop shows 5 down to
        // 1 and ends at 0 without showing that digit.
        SetShown(numbers[static_cast<size_t>(std::min(reviveSecondsLeft, 5))], true);
        co_await engine::RealSeconds(1.0);
        --reviveSecondsLeft;
    }
    // Cleared first, so that the call below does not try to stop the very sequence it is running
    // in.
    countdown_ = 0;
    OnClickTapToContinueButton();
}

void GameOverManager::OnClickTapToContinueButton() {
    // A tap during the offer must stop the countdown, or it would run out later and end the game a
    // second time.
    if (countdown_ != 0) {
        StopSequence(countdown_);
        countdown_ = 0;
    }
    for (const auto& digit : numbers) SetShown(digit, false);
    SetShown(tapToContinueButton, false);
    SetShown(reviveText, false);
    SetShown(reviveButton, false);
    SetShown(retryButton, true);
    SetShown(buttonBottom, true);
    Fit(true);
    if (GameManager::Instance != nullptr) GameManager::Instance->GameOver();
}

void GameOverManager::OnClickReviveButton() {
    // Without a network the offer stays up behind the warning, and its countdown is not stopped
    // here.
    if (!InternetChecker::Status()) {
        if (panelManager != nullptr) panelManager->ShowWarningPanel(WarningTypes::NoInternet);
        return;
    }
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    // With no video to show, the revive cannot happen: end the game here, in the final state,
    // rather than hide the screen and leave the player with nothing.
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        // With the revive marked as requested, IsReviveOffered refuses another offer if the screen
        // is enabled again.
        game->IsReviveRequested(true);
        OnClickTapToContinueButton();
        return;
    }
    // Hidden first: a video that fails at once must find the screen gone, so that the game
    // over that follows shows it anew, in its final state.
    gameObject()->SetActive(false);
    game->Revive(reviveSecondsLeft);
}

void GameOverManager::OnClickRetryButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->Retry(false);
}

void GameOverManager::OnClickLeaderboardButton() {
    if (socialManager != nullptr) socialManager->ShowLeaderboard();
}

void GameOverManager::OnClickShareButton() {
    if (socialManager != nullptr) socialManager->Share();
}

void GameOverManager::OnClickRateButton() {
    if (socialManager != nullptr) socialManager->Rate();
}

// Ends the game without changing this screen's buttons, unlike OnClickTapToContinueButton.
void GameOverManager::OnReviveCountdownAnimationFinished() {
    if (GameManager::Instance != nullptr) GameManager::Instance->GameOver();
}

}  // namespace tazzle
