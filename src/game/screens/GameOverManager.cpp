#include "game/screens/GameOverManager.h"

#include <string>

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"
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

namespace {

// The moves of the game so far: the same count means the same board.
long long MovesSoFar() {
    const HexGridManager* board = HexGridManager::Current();
    return board != nullptr ? static_cast<long long>(board->Moves().size()) : -1;
}

}  // namespace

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

// What the game over decides is decided at once (the stores, the offer, the game over proper
// when there is no offer), so a quit in the moment before the card loses nothing; only what the
// player sees waits for the card.
void GameOverManager::OnEnable() {
    for (const auto* o : {&tapToContinueButton, &reviveText, &reviveButton, &retryButton, &buttonBottom}) {
        SetShown(*o, false);
    }
    for (const auto& digit : numbers) SetShown(digit, false);
    offered_ = false;
    settled_ = false;
    revealedAt_ = 1e300;
    const bool sameBoardAgain = reviveAtMove_ >= 0 && MovesSoFar() == reviveAtMove_;
    reviveAtMove_ = -1;
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) {
        group->alpha = 0.0f;
        group->interactable = false;
    }
    int score = scoreManager != nullptr ? scoreManager->Score() : 0;
    int best = scoreManager != nullptr ? scoreManager->GetBestScore() : 0;
    if (score > best) {
        scoreManager->StoreBestAndLastScore();
        best = score;
    }
    if (engine::ui::Text* text = bestScoreText.get()) {
        text->text = "Best Score ";
        text->text += std::to_string(best);
    }
    bool requested = GameManager::Instance != nullptr && GameManager::Instance->IsReviveRequested();
    bool loaded = AdManager::Instance != nullptr && AdManager::Instance->IsRewardLoaded();
    int best24 = scoreManager != nullptr ? scoreManager->GetBestScore24() : 0;
    offered_ = IsReviveOffered(requested, loaded, score, best24);
    if (offered_) {
        ShowReviveOffer();
    } else {
        OnClickTapToContinueButton();
    }
    if (scoreManager != nullptr) scoreManager->StoreBestScore24();
    StartSequence(Reveal(sameBoardAgain ? 0.0 : boardMomentSeconds));
}

// Real time, as the countdown: a game lost in the tutorial's slow motion shows its card as soon.
engine::Sequence GameOverManager::Reveal(double moment) {
    if (moment > 0.0) co_await engine::RealSeconds(moment);
    // Pressable as soon as it can be seen (and never drawn greyed while it fades in).
    auto* group = GetComponent<engine::ui::CanvasGroup>();
    if (group != nullptr) group->interactable = true;
    StartSequence(CountUp());
    const double from = engine().time().realtimeSinceStartup;
    for (double t = 0.0; t < 1.0;) {
        t = std::min(1.0, (engine().time().realtimeSinceStartup - from) / fadeInSeconds);
        if (group != nullptr) group->alpha = static_cast<float>(t);
        if (t < 1.0) co_await engine::NextFrame();
    }
    revealedAt_ = engine().time().realtimeSinceStartup;
    if (offered_ && !settled_) countdown_ = StartSequence(ReviveCountdown());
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

bool GameOverManager::TakesTaps() const {
    return isActiveAndEnabled() && engine().time().realtimeSinceStartup >= revealedAt_ + tapGuardSeconds;
}

void GameOverManager::OnTapToContinue(const engine::ui::Button& tap) {
    if (tap.pressBegan() < revealedAt_ + tapGuardSeconds) return;
    OnClickTapToContinueButton();
}

void GameOverManager::OnClickTapToContinueButton() {
    if (settled_) return;
    settled_ = true;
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
    if (!InternetChecker::Status()) {
        if (panelManager != nullptr) panelManager->ShowWarningPanel(WarningTypes::NoInternet);
        return;
    }
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    // With no video to show, the revive cannot happen: end the game here, in the final state,
    // rather than hide the screen and leave the player with nothing.
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        game->IsReviveRequested(true);
        OnClickTapToContinueButton();
        return;
    }
    // Hidden first: a video that fails at once must find the screen gone, so that the game
    // over that follows shows it anew, in its final state.
    reviveAtMove_ = MovesSoFar();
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

// The game is over and stored as such: home is the home screen, as after the pause popup's home.
void GameOverManager::OnClickHomeButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->CallBackToMainMenuLocation();
}

// The back key on the settled screen goes home, unless a popup (a warning, the shop) is over it.
void GameOverManager::Update() {
    if (!settled_ || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (panelManager == nullptr || panelManager->IsAnyPopupShown()) return;
    OnClickHomeButton();
}

// Ends the game without changing this screen's buttons, unlike OnClickTapToContinueButton.
void GameOverManager::OnReviveCountdownAnimationFinished() {
    if (GameManager::Instance != nullptr) GameManager::Instance->GameOver();
}

}  // namespace tazzle
