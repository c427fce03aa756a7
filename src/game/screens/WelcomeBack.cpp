/*
 * Puts an interstitial between the player's choice and its effect. The buttons and the back key go
 * through AfterInterstitial, which pauses the music, asks for the ad, then resumes the music and
 * runs the choice.
 */
#include "game/screens/WelcomeBack.h"

#include "engine/Input.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/services/AdManager.h"
#include "game/services/SoundManager.h"

namespace tazzle {

namespace {
void MusicPause(bool paused) {
    if (GameManager::Instance != nullptr && GameManager::Instance->SoundMngr() != nullptr) {
        GameManager::Instance->SoundMngr()->MusicPause(paused);
    }
}

void AfterInterstitial(const std::function<void()>& then) {
    MusicPause(true);
    // Copies then, because the reference parameter may be gone if the ad ends after this function
    // returns.
    auto done = [then] {
        MusicPause(false);
        then();
    };
    if (AdManager::Instance != nullptr) {
        AdManager::Instance->ShowFull(done);
    } else {
        // Without an ad manager the choice must still take effect.
        done();
    }
}
}  // namespace

void WelcomeBack::OnClickResumeButton() {
    AfterInterstitial([] {
        // This also unpauses the game, so no separate call is needed.
        if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->CloseWelcomeBack();
    });
}

void WelcomeBack::OnClickReplayButton() {
    AfterInterstitial([] {
        if (GameManager::Instance != nullptr) GameManager::Instance->Retry(false);
    });
}

// Resumes whatever is over it: the welcome back is how the player gets back into the game.
void WelcomeBack::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) OnClickResumeButton();
}

}  // namespace tazzle
