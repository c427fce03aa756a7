// A bot that plays whole games through the same pointer a person uses: taps to turn the
// waiting piece, a drag to carry it under the board, a release to let it go, presses on the
// power-up buttons now and then, and taps on the on-screen buttons between games. It reads the
// board to choose its drops but never changes the game by any other way than input. After every
// drop and every power-up that took effect it checks that the board came to rest in a sound
// state and counts what broke.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MovePlanner.h"
#include "engine/Backend.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
namespace tazzle {
class Hex;
class HexGridManager;
class HexGroup;
class PanelManager;
class ScoreManager;
class TipController;
}  // namespace tazzle

namespace tools {

struct AutoplayStats {
    int games = 0;
    long long frames = 0;
    long long moves = 0;
    long long merges = 0;
    long long bombs = 0;
    std::vector<int> scores;  // one per finished game
    // Power-ups that took effect: a tile knocked out, a piece replaced, a board put back, a box
    // opened.
    int hammers = 0;
    int trashes = 0;
    int undos = 0;
    int boxes = 0;
    bool tutorialDone = true;  // the stored tutorial progress complete at the end of the run
    int invariantFailures = 0;

    // How the bot itself fared; not part of the summary.
    int refusedReleases = 0;  // releases the game sent back to the resting spot
    int modelMisses = 0;      // the game did something the bot's model did not foresee
    int stuckGames = 0;       // games given up with a piece that no release would take
    int unusedPresses = 0;    // power-up presses that did nothing (no video ready, or one cut short)
    int popupsClosed = 0;     // popups a power-up's press opened that the bot had no use for
    bool stopped = false;     // the run was ended from outside (window closed, frame limit)

    double MeanScore() const;
    int MaxScore() const;
    // "games=N frames=F moves=M merges=K bombs=B mean_score=X max_score=Y hammers=H trashes=T
    // undos=U boxes=X tutorial=done|stuck invariant_failures=I"
    std::string Summary() const;
};

struct AutoplayStyle {
    int dragFrames = 4;   // frames the finger takes from the resting spot to the release point
    int restFrames = 0;   // frames between two drops, so that a person watching can follow
    int reportLimit = 5;  // broken rules described in full on stderr; the rest are only counted

    // The bot's own choices (when to use a power-up, which tile to strike) come from a generator
    // of its own with this seed: drawing from the game's would change what the game deals.
    std::uint64_t seed = 1;
    // Chances, each a turn, of using a power-up; rare enough that the games stay games.
    double hammerChance = 0.01;  // with enough tiles on the board to want one gone
    double trashChance = 0.3;    // when the waiting piece fits badly
    double undoChance = 0.006;   // after a drop
    double boxChance = 0.5;      // with the surprise box full
    // A power-up the buttons say cannot be paid for is pressed anyway now and then, as a player
    // finds out what it costs.
    double unaffordableChance = 0.1;

    // How the bot plays in a window, slow enough to watch.
    static AutoplayStyle InWindow() {
        AutoplayStyle style;
        style.dragFrames = 12;
        style.restFrames = 20;
        return style;
    }
};

class AutoPlayer {
public:
    // Where the bot's events go (screen pixels, origin at the top left), and how it moves the
    // game on by one frame: false when the run must end.
    using Push = std::function<void(const engine::InputEvent&)>;
    using Stepper = std::function<bool(bool draw)>;

    AutoPlayer(engine::Engine& engine, Push push, Stepper step, AutoplayStyle style = {});

    // Plays until `games` more games have ended, or the stepper says stop.
    const AutoplayStats& Play(int games);
    // Called with the text of each broken rule described in full (as it goes to stderr), so the
    // run can keep it with a replay that shows it.
    void OnFailure(std::function<void(const std::string& report)> handler) { onFailure_ = std::move(handler); }
    const AutoplayStats& stats() const { return stats_; }

    // The steps Play is made of, for tests and benchmarks.
    enum class Turn { Dropped, GameOver, Stuck, Stopped };
    enum class Release { Taken, Refused, Replan, Stopped };
    // From the home screen, the game-over screen or the welcome back: into a game in play with a
    // piece waiting. False when that did not happen within a bounded number of frames.
    bool EnterGame();
    // Into play again when the game paused itself (a welcome back after a long absence).
    bool ResumePlay();
    // Chooses a drop, makes it, waits for the board to come to rest and checks it.
    Turn PlayMove();
    // The turns, the drag and the release of one placement (from PlanMoves on the current piece).
    Release Perform(const Placement& placement);
    // Waits until a new piece waits (previous is the one just dropped) or the game is over.
    Turn WaitForRest(const engine::GameObject* previous);
    // Ends the game on the screen in the stats: its score and merges.
    void RecordGameOver();
    // Runs the checks on the board as it is now; every broken rule counts as a failure.
    int CheckNow(const std::string& when);

    // The power-ups, pressed on a board at rest with a piece waiting. Each waits until the board
    // is at rest again and checks it when the use took effect.
    enum class Use { Took, Unused, PopupClosed, GameOver, Stuck, Stopped };
    // Arms the hammer (a second press when the first paid with a video) and strikes the tile in
    // `cell`.
    Use UseHammer(Cell cell);
    Use UseTrash();
    // Takes back the last drop: only after one, and once.
    Use UseUndo();
    // Opens the full surprise box with a video and sends its card to where the prize went, or
    // closes its popup when no video comes.
    Use UseBox();
    // The tutorial's tap stage: waits for its hint and taps the given piece, which turns it and
    // hands it over. Before that, waits out the check of a drag-stage drop.
    Use FollowTutorial();
    // Closes a popup a press opened that the bot has no use for (the shop, the warning): true
    // when one was closed.
    bool ClosePopup();

    // What the bot sees.
    tazzle::HexGridManager* Board();
    tazzle::HexGroup* WaitingPiece();
    bool GameOverShown();
    // The tutorial while it runs in this game, or nothing.
    tazzle::TipController* Tips();
    // One frame, with the bookkeeping that watches every frame (bombs, the score).
    bool Frame(bool draw = false);

private:
    void PushAt(engine::InputEvent::Kind kind, engine::Vector2 world);
    engine::Vector2 ToScreen(engine::Vector2 world) const;
    // The control named `control` inside the shown panel `panel` (the panel itself when empty).
    engine::GameObject* Shown(const std::string& panel, const std::string& control = {}) const;
    bool Click(const std::string& panel, const std::string& control);
    bool Tap(engine::Vector2 world);
    void Fail(const std::string& what);
    void Observe();
    std::string Describe(const Placement& p, const PieceModel& piece) const;
    // A board at rest with a piece waiting, in play, no power-up busy: power-ups can be pressed.
    bool AtRest();
    // Waits until `done` holds or the game is over; false when neither came in time (a failure,
    // named by `what`) or the run stopped.
    bool WaitFor(const std::function<bool()>& done, const std::string& what);
    // Whether to use a power-up at this moment of a turn, and then its use: the hammer before the
    // drop is planned, the trash once it is (on the plans for the piece), the undo after it.
    Use MaybeHammer();
    Use MaybeTrash(const BoardCells& cells, const std::vector<Placement>& plans);
    Use MaybeUndo();
    Use MaybeBox();
    // Waits until another piece than `before` waits on a board at rest: Took, or how the wait
    // ended instead.
    Use WaitForAnotherPiece(const engine::Ref<engine::GameObject>& before);
    bool Chance(double p);
    bool Affordable(const std::string& button);

    engine::Engine& engine_;
    Push push_;
    Stepper step_;
    AutoplayStyle style_;
    std::mt19937_64 random_;
    std::function<void(const std::string&)> onFailure_;
    AutoplayStats stats_;
    long long firstFrame_ = 0;

    engine::Ref<tazzle::HexGridManager> board_;
    engine::Ref<tazzle::HexGridManager> tipsScene_;  // the scene tips_ was looked up in
    engine::Ref<tazzle::TipController> tips_;
    engine::Ref<tazzle::ScoreManager> scoreManager_;
    engine::Ref<tazzle::PanelManager> panels_;
    int lastScore_ = 0;
    std::vector<engine::Ref<tazzle::Hex>> bombs_;
    int reported_ = 0;
    int movesInGame_ = 0;
    bool inGame_ = false;
    std::string lastMove_;
    BoardCells lastBoard_;
    // What an undo must put back: the board and the piece of the last drop, while there is one
    // to take back in this game.
    bool undoable_ = false;
    BoardCells undoBoard_;
    std::vector<int> undoNumbers_;
    int undoScore_ = 0;      // the score before the last drop: what an undo gives back
    bool undoing_ = false;   // an undo under way: the score goes back, not down
    std::string lastKey_;    // the last drop, as the release rules know it
    std::string undoneKey_;  // the drop just taken back, to be made differently
};

}  // namespace tools
