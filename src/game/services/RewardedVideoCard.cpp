/*
 * Plays a countdown in place of a video and holds the game still meanwhile. Play stores the two
 * callbacks, holds the game and starts Run, which counts down, lets the game go, calls onSeen_,
 * hides the card and calls onGone_. HoldGame is the one switch for input, pause and music, and
 * OnDisable also uses it to let go. OnApplicationPause only records interruptions for Run to read.
 */
#include "game/services/RewardedVideoCard.h"

#include <utility>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "game/services/SoundManager.h"

namespace tazzle {

RewardedVideoCard* RewardedVideoCard::Instance = nullptr;

void RewardedVideoCard::Awake() { Instance = this; }

void RewardedVideoCard::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// The count leaves out the video now playing, so 0 or less marks it as the last.
std::string RewardedVideoCard::SupplyLine(int videosLeftAfter) {
    if (videosLeftAfter <= 0) return "The last video for today";
    if (videosLeftAfter == 1) return "1 more video today";
    return std::to_string(videosLeftAfter) + " more videos today";
}

void RewardedVideoCard::Play(int videosLeftAfter, std::function<void()> onSeen, std::function<void()> onGone) {
    // A call during a video is dropped whole: its callbacks never run and the current ones stay.
    if (playing_) return;
    onSeen_ = std::move(onSeen);
    onGone_ = std::move(onGone);
    playing_ = true;
    away_ = false;
    if (engine::ui::Text* text = supplyText.get()) text->text = SupplyLine(videosLeftAfter);
    ShowSecondsLeft(VideoSeconds);
    if (engine::GameObject* card = view.get()) card->SetActive(true);
    HoldGame(true);
    StartSequence(Run());
}

// Real time, a whole second in front of the player at a time.
engine::Sequence RewardedVideoCard::Run() {
    for (int left = VideoSeconds; left > 0;) {
        ShowSecondsLeft(left);
        if (away_) co_await engine::WaitUntil([this] { return !away_; });
        // With 3 left, going away and coming back raises interruptions_ by 2, so the comparison
        // below fails and the 3 is played again.
        const int interruptions = interruptions_;
        co_await engine::RealSeconds(1.0);
        if (interruptions == interruptions_) --left;
    }
    ShowSecondsLeft(0);
    // The game comes back before the reward, so that what the reward starts (a throw, a
    // revive) finds it in play.
    HoldGame(false);
    if (std::function<void()> seen = std::exchange(onSeen_, nullptr)) seen();
    engine::GameObject* card = view.get();
    if (auto* animator = card != nullptr ? card->GetComponent<engine::Animator>() : nullptr) {
        animator->SetTrigger("Close");
    }
    co_await engine::RealSeconds(0.1);
    if (engine::GameObject* shown = view.get()) shown->SetActive(false);
    // Cleared before onGone_ runs, because AdManager checks there whether a video is ready, and
    // Playing() would still say no.
    playing_ = false;
    if (std::function<void()> gone = std::exchange(onGone_, nullptr)) gone();
}

void RewardedVideoCard::ShowSecondsLeft(int seconds) {
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The index is the number of seconds, 0 to VideoSeconds, so showing one digit hides the
        // others.
        if (engine::GameObject* digit = numbers[i].get()) digit->SetActive(static_cast<int>(i) == seconds);
    }
}

void RewardedVideoCard::HoldGame(bool held) {
    // Makes repeated calls harmless: OnDisable after a finished countdown does not resume the game
    // a second time.
    if (held == holding_) return;
    holding_ = held;
    engine().HoldInput(held);
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    if (held) {
        // The state found on pausing is kept until the release hands it back.
        found_ = game->PauseForPopup();
    } else {
        game->ResumeAfterPopup(found_);
    }
    if (SoundManager* sound = game->SoundMngr()) sound->MusicPause(held);
}

// Cut short (the scene going away under it): unseen, so unpaid, and the game let go.
void RewardedVideoCard::OnDisable() {
    onSeen_ = nullptr;
    onGone_ = nullptr;
    playing_ = false;
    HoldGame(false);
}

void RewardedVideoCard::OnApplicationPause(bool paused) {
    if (!playing_) return;
    away_ = paused;
    ++interruptions_;
}

}  // namespace tazzle
