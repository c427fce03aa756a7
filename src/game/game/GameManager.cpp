#include "game/game/GameManager.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameSave.h"
#include "game/screens/PanelManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/services/AdManager.h"
#include "game/services/PublishingService.h"
#include "game/services/SaveNotice.h"
#include "game/services/SocialManager.h"
#include "game/services/SoundManager.h"
#include "game/tutorial/TipController.h"

namespace tazzle {

using engine::PlayerPrefs;

GameManager* GameManager::Instance = nullptr;
bool GameManager::GameStart = true;
bool GameManager::DeveloperShortcuts = false;

void GameManager::GameState(States state) {
    gameState = state;
    // While lost_ is set, passing Play leaves gameState at 1 but writes 3, which Start does not
    // take for a game to resume.
    PlayerPrefs::SetInt(PrefGameState, static_cast<int>(lost_ ? States::GameOver : state));
}

bool GameManager::IsReviveRequested() const {
    return hexGridManager != nullptr ? hexGridManager->Model().reviveUsed : PlayerPrefs::GetInt(PrefsReviveRequested, 0) == 1;
}

void GameManager::IsReviveRequested(bool value) {
    if (hexGridManager == nullptr) return;
    hexGridManager->Model().reviveUsed = value;
    hexGridManager->Commit();
}

void GameManager::MusicPause(bool paused) {
    if (soundMngr != nullptr) soundMngr->MusicPause(paused);
}

void GameManager::Awake() {
    engine::Time::SetTargetFrameRate(60);
    Instance = this;
    isPowerUpAble = true;
    panelMngr = GetComponent<PanelManager>();
    socialMngr = GetComponent<SocialManager>();
    scoreMngr = GetComponent<ScoreManager>();
    soundMngr = GetComponent<SoundManager>();
    if (engine::GameObject* board = engine().Find("HexGridManager")) {
        hexGridManager = board->GetComponent<HexGridManager>();
    }
    if (PublishingService* publishing = PublishingService::Instance) {
        // The handlers capture this, so the ids are kept for OnDestroy to unsubscribe them;
        // otherwise a service that outlives this manager would call into a destroyed object.
        sessionShownId_ = publishing->OnSessionStartShown.Subscribe([this] { MusicPause(true); });
        sessionHiddenId_ = publishing->OnSessionStartHidden.Subscribe([this] { MusicPause(false); });
    }
}

void GameManager::OnDestroy() {
    if (PublishingService* publishing = PublishingService::Instance) {
        publishing->OnSessionStartShown.Unsubscribe(sessionShownId_);
        publishing->OnSessionStartHidden.Unsubscribe(sessionHiddenId_);
    }
    // A newer manager's Awake overwrites the pointer, so it is cleared only while it still points
    // here.
    if (Instance == this) Instance = nullptr;
}

void GameManager::Start() {
    missionStartedType = "new";
    if (GameStart) {
        GameStart = false;
        int stored = PlayerPrefs::GetInt(PrefGameState, 0);
        if (stored == static_cast<int>(States::Play) || stored == static_cast<int>(States::Pause)) {
            GameState(States::Start);
            resuming_ = true;
            Play();
            resuming_ = false;
            GameState(States::Pause);
            // The score comes back with the rest of the stored game.
            if (hexGridManager != nullptr && hexGridManager->RestoreHexGrid()) {
                if (panelMngr != nullptr) panelMngr->ShowWelcomeBack();
                return;
            }
            // The saved game cannot be rebuilt: start clean on the home screen, as after a
            // finished game, rather than resume onto a broken board.
            engine::LogWarning("the saved game could not be restored; starting on the home screen");
            // Kept as it was, and the player told, as a damaged file is.
            GameSave::SetAside();
            if (SaveNotice* notice = GetComponentInChildren<SaveNotice>()) notice->Post(kUnreadableGameText);
            if (scoreMngr != nullptr) scoreMngr->Score(0);
            if (panelMngr != nullptr) panelMngr->ShowHomePanel();
        }
        GameState(States::Start);
        IsReviveRequested(false);
        return;
    }
    GameState(States::Start);
    if (PlayerPrefs::GetInt(PrefsRetry, 0) >= 1) {
        if (PlayerPrefs::GetInt(PrefsRetry, 0) == 2) missionStartedType = "restarted";
        PlayerPrefs::SetInt(PrefsRetry, 0);
        IsReviveRequested(false);
        Play();
    }
}

void GameManager::Play() {
    // Every new game may be revived once, however the last one was left (home from the pause
    // popup leaves the flag of that game behind). A revived or resumed game keeps its own.
    if (missionStartedType != "revived" && !resuming_) IsReviveRequested(false);
    lost_ = false;
    GameState(States::Play);
    if (panelMngr != nullptr) panelMngr->ShowHUDPanel();
    if (missionStartedType != "revived" && scoreMngr != nullptr) scoreMngr->Score(0);
    // A new game is stored as soon as it is played, with its first piece waiting; a resumed one
    // is what was stored.
    if (!resuming_ && hexGridManager != nullptr) {
        // A new game's power-ups start at their first price; a revived one goes on.
        if (missionStartedType != "revived") model::NewGamePowerUps(hexGridManager->Model());
        hexGridManager->InPlay(missionStartedType != "revived");
        hexGridManager->RefreshPowerUps();
        hexGridManager->Commit();
    }
}

void GameManager::Pause(bool withPopup) {
    GameState(States::Pause);
    if (withPopup && panelMngr != nullptr) panelMngr->ShowPausePanel();
}

void GameManager::Unpause() {
    GameState(States::Play);
    if (panelMngr != nullptr) panelMngr->ClosePausePanel();
}

int GameManager::CurrentScore() {
    ScoreManager* score = Instance != nullptr ? Instance->scoreMngr : nullptr;
    return score != nullptr ? score->Score() : 0;
}

GameManager::States GameManager::PauseForPopup() {
    States found = gameState;
    if (found == States::Play) Pause(false);
    return found;
}

void GameManager::ResumeAfterPopup(States found) {
    // A game that was already paused when the popup opened hands back Pause, so closing the popup
    // leaves it paused.
    if (found == States::Play && IsPause()) Unpause();
}

// Works in two calls. The first, with the panel not yet shown, marks the loss, stores the score
// and shows the panel without changing the state. A call while the panel is up ends the game: it
// logs the event, sets GameOver and shows an ad.
void GameManager::GameOver() {
    if (panelMngr == nullptr) return;
    if (!panelMngr->IsGameOverPanelShown()) {
        engine::LogError("GameOverShowPanel");
        // Lost unless a revive brings it back; its score counts now.
        lost_ = true;
        // Sets the state it already has, just to get GameOver written now that lost_ is true.
        GameState(gameState);
        if (scoreMngr != nullptr) scoreMngr->StoreBestAndLastScore();
        panelMngr->ShowGameOverPanel();
        return;
    }
    int score = scoreMngr != nullptr ? scoreMngr->Score() : 0;
    engine().platform().LogEvent("game_over", {{"score", score}});
    GameState(States::GameOver);
    MusicPause(true);
    if (AdManager* ads = AdManager::Instance) {
        ads->ShowFull([this] { MusicPause(false); });
    } else {
        MusicPause(false);
    }
}

void GameManager::Revive(int /*reviveSecondsLeft*/) {
    // Set before the ad is tried, so it stays set when no ad is loaded or the ad does not succeed.
    // Both cases go to GameOver, which takes its second phase if the panel is still up.
    IsReviveRequested(true);
    AdManager* ads = AdManager::Instance;
    if (ads == nullptr || !ads->IsRewardLoaded()) {
        GameOver();
        return;
    }
    ads->ShowReward([this](bool success) {
        if (!success) {
            GameOver();
            return;
        }
        // Set before Play, which reads it to keep the score, the revive flag and the prices. The
        // board is revived last, after Play has told it to hold its save until it rests.
        missionStartedType = "revived";
        Play();
        if (hexGridManager != nullptr) hexGridManager->Revive();
    });
}

void GameManager::Retry(bool isMissionAbandoned) {
    MusicPause(true);
    auto done = [this, isMissionAbandoned] {
        MusicPause(false);
        // Must be written before Restart, as this value is what makes the next Start begin a game
        // instead of staying at home.
        PlayerPrefs::SetInt(PrefsRetry, isMissionAbandoned ? 2 : 1);
        Restart();
    };
    if (AdManager* ads = AdManager::Instance) {
        ads->ShowFull(done);
    } else {
        done();
    }
}

// Takes the same path as Retry but leaves the Retry preference alone, so the reloaded scene stays
// in the Start state.
void GameManager::CallBackToMainMenuLocation() {
    MusicPause(true);
    auto done = [this] {
        MusicPause(false);
        Restart();
    };
    if (AdManager* ads = AdManager::Instance) {
        ads->ShowFull(done);
    } else {
        done();
    }
}

// The game being left is over: stored as such before the reload, so that nothing stands on
// disk as a game in progress with its board until the next game has one of its own.
void GameManager::Restart() {
    GameState(States::Start);
    engine().RequestSceneReload();
}

void GameManager::ResetTutorial() {
    TipController::ResetTip();
    Retry(false);
}

void GameManager::Update() {
    if (DeveloperShortcuts && engine::Input::GetKeyDown(engine::KeyCode::A)) GameOver();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) {
        pausedRealtime = engine::Time::realtimeSinceStartup();
        // A suspended app can be killed without a quit callback, so the score and board are saved
        // here as well.
        if (scoreMngr != nullptr) scoreMngr->StoreBestAndLastScore();
        if (hexGridManager != nullptr) hexGridManager->StoreHexGrid();
        return;
    }
    // After 299 seconds away the game simply goes on; from 300 it is paused behind the
    // welcome-back panel. A game that was not in play is left as it was.
    if (engine::Time::realtimeSinceStartup() - pausedRealtime >= secondsInBgToPause && IsPlay()) {
        GameState(States::Pause);
        if (panelMngr != nullptr) panelMngr->ShowWelcomeBack();
    }
}

void GameManager::OnApplicationQuit() {
    // The state is still Play during the revive offer, so this saves then too, while the stored
    // GameOver keeps Start from resuming that game.
    if (!IsPlay() && !IsPause()) return;
    if (scoreMngr != nullptr) scoreMngr->StoreBestAndLastScore();
    if (hexGridManager != nullptr) hexGridManager->StoreHexGrid();
}

}  // namespace tazzle
