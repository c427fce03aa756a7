// The spine of the game: the game state, cold start and resume, play, pause, the two-phase
// game over, revive, retry and the return home through a scene reload, and saving when the app
// goes to the background or quits.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tazzle {

class PanelManager;
class SocialManager;
class ScoreManager;
class SoundManager;
class HexGridManager;

class GameManager : public engine::Component {
public:
    enum class States { Start = 0, Play = 1, Pause = 2, GameOver = 3 };

    static constexpr const char* PrefGameState = "GameState";
    static constexpr const char* PrefsRetry = "Retry";
    static constexpr const char* PrefsReviveRequested = "ReviveRequested";
    static constexpr float secondsInBgToPause = 300.0f;
    static constexpr const char* kUnreadableGameText = "Your saved game could not be read\nand was set aside";

    static GameManager* Instance;
    // True until the first GameManager of this process has started: tells a cold start of the
    // app from a reload of the scene.
    static bool GameStart;
    // The keyboard "A" ends the game: a developer shortcut, on only in development runs, since
    // a desktop player could press it by accident.
    static bool DeveloperShortcuts;

    std::string missionStartedType = "new";
    float pausedRealtime = 0.0f;

    States GameState() const { return gameState; }
    void GameState(States state);
    bool IsPowerUpAble() const { return isPowerUpAble; }
    void IsPowerUpAble(bool value) { isPowerUpAble = value; }
    bool IsReviveRequested() const;
    void IsReviveRequested(bool value);

    PanelManager* PanelMngr() const { return panelMngr; }
    SocialManager* SocialMngr() const { return socialMngr; }
    ScoreManager* ScoreMngr() const { return scoreMngr; }
    // The score of the game on screen; 0 with no game.
    static int CurrentScore();
    SoundManager* SoundMngr() const { return soundMngr; }

    bool IsStart() const { return gameState == States::Start; }
    bool IsPlay() const { return gameState == States::Play; }
    bool IsPause() const { return gameState == States::Pause; }

    void Play();
    void Pause(bool withPopup);
    void Unpause();
    // For the popups that pause the game while they are up (the shop, the warning): only a
    // game in play is paused, and the state found is what the popup's closing gives back, so
    // neither the home screen nor a game that ended behind the popup is ever set to Play.
    States PauseForPopup();
    void ResumeAfterPopup(States found);
    void GameOver();
    void Revive(int reviveSecondsLeft);
    void Retry(bool isMissionAbandoned);
    void CallBackToMainMenuLocation();
    void Restart();
    void ResetTutorial();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void MusicPause(bool paused);

    States gameState = States::Start;
    bool isPowerUpAble = true;
    bool resuming_ = false;  // Play() is bringing a saved game back, not starting one
    // From the first phase of a game over until a revive: the game is stored as ended, so that
    // a quit or a kill during the revive offer does not bring back the board of before the
    // losing drop. The state itself stays as the game flow has it (Play during the offer).
    bool lost_ = false;
    PanelManager* panelMngr = nullptr;
    SocialManager* socialMngr = nullptr;
    ScoreManager* scoreMngr = nullptr;
    SoundManager* soundMngr = nullptr;
    HexGridManager* hexGridManager = nullptr;
    engine::Event<>::Id sessionShownId_ = 0;
    engine::Event<>::Id sessionHiddenId_ = 0;
};

}  // namespace tazzle
