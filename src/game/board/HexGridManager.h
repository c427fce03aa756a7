// The board: 7 columns by 16 half-rows of hexagonal cells in doubled coordinates, each empty or
// holding one tile; the cell geometry, the board-wide queries, the saved-board texts, and the
// choice of the next piece and of the numbers its tiles may carry.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "game/board/HexGridPos.h"
#include "game/model/GameModel.h"
#include "game/model/Replay.h"

namespace tazzle {

class Hex;
class HexGroup;
class ScoreManager;
class ComboMananger;
class TrashController;
class HammerController;
class UndoController;
class SurpriseBoxController;
class CoinManager;
class ConnectionManager;

class HexGridManager : public engine::Component {
public:
    static constexpr const char* PrefsHexGridString = "HexGridString";
    static constexpr const char* PrefsHexGroupString = "HexGroupString";
    static constexpr float xStep = 0.64173f;
    static constexpr float yStep = 0.741f;
    static constexpr float yStepHalf = 0.3705f;
    static constexpr int destroyCount = 3;
    static constexpr int column = model::kColumns;
    static constexpr int row = model::kRows;
    static constexpr int NextCoinScoreStep = model::Game::CoinStep;
    // Two tiles touch when their centres are at most this far apart: the neighbour distance
    // plus a margin for tiles still sliding.
    static constexpr float adjacentDistance = 0.841f;

    // A piece shape that fits, and its anchor's column.
    struct PatternAndColumn {
        std::vector<HexGridPos> pattern;
        int column = 0;
    };

    // Authored.
    std::vector<engine::Template> hexGroupTemplates;
    std::vector<engine::Template> hexTemplates;
    std::vector<engine::Template> hexColorTemplates;
    std::vector<engine::Template> hexShadowTemplates;
    engine::Template hex9Bomb;
    engine::Template hexagonTemplate;
    engine::Ref<engine::GameObject> rotator;
    engine::Ref<TrashController> trashController;
    engine::Ref<HammerController> hammerController;
    engine::Ref<UndoController> undoController;
    engine::Ref<SurpriseBoxController> surpriseBoxController;
    engine::Ref<CoinManager> coinManager;
    engine::Ref<ConnectionManager> connectionManager;

    using Grid = std::array<std::array<engine::Ref<Hex>, row>, column>;
    Grid hexGrid{};
    std::vector<int> availableHexNumbers;
    ScoreManager* scoreManager = nullptr;
    ComboMananger* comboManager = nullptr;
    int nextCoinScore = NextCoinScoreStep;
    int mergeCount = 0;
    engine::Ref<engine::GameObject> nextHexGroup;
    bool spawnable = false;

    // The board of the scene being played, if there is one: where the game is kept.
    static HexGridManager* Current();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The pieces dealt from now on rest where the rotate control now is.
    void OnScreenResized() override;

    // Geometry and queries.
    static engine::Vector2 GetPosition(const HexGridPos& hgp);
    static HexGridPos GetHexGridPosition(engine::Vector3 v);
    Hex* GetTransformByHexGridPos(const HexGridPos& hgp) const;
    Hex* GetHex(int x, int y) const;  // the tile in a cell, or nothing; any coordinates
    float GetDistance(const HexGridPos& a, const HexGridPos& b) const;
    bool IsAdjacent(const HexGridPos& a, const HexGridPos& b) const;
    static int GetStartRowByColumn(int x) { return model::Board::TopRow(x); }
    static int GetStartColumnByRow(int y) { return model::Board::FirstColumn(y); }
    static bool IsHexGridPosCorrect(int x, int y) { return model::Board::Exists(x, y); }
    static bool InsideHexGrid(int x, int y) { return model::Board::Inside(x, y); }
    static bool InsideHexGrid(const HexGridPos& pos) { return InsideHexGrid(pos.x, pos.y); }
    static bool InsideHexGridByX(const HexGridPos& pos) { return pos.x >= 0 && pos.x < column; }
    static bool InsideHexGridByY(const HexGridPos& pos) { return pos.y >= 0 && pos.y < row; }
    bool IsHexGridEmpty() const;
    void DeleteAllHex();
    void ResetHexCheck();
    int MergeCount() const { return mergeCount; }
    bool Spawnable() const { return spawnable; }
    // Set at a launch: the board is busy with the move until the next piece is dealt.
    void Spawnable(bool value);

    // The game itself: everything it is, as the rules keep it. The board on screen and the
    // components around it show this value and play out how it changed.
    model::Game& Model() { return game_; }
    const model::Game& Model() const { return game_; }
    // Writes the whole game to storage at once: the one writer of a game's keys. Until the game
    // is played (the home screen's), only what outlives it is written.
    void Commit();
    // The game is being played: a new one (`fresh`, whose moves are kept from here), or the
    // stored one resumed.
    void InPlay(bool fresh);
    // A new game's moves as the player made them, from the game as it stood when play began:
    // played again on the rules alone, they end where this game does.
    void RecordMove(const model::Move& move);
    const std::vector<model::Move>& Moves() const { return moves_; }
    const model::Game& GameAtStart() const { return start_; }
    bool MovesKept() const { return movesKept_; }
    // A new game in the rules, dealt from the game's generator seeded from the run's.
    void NewGame();

    // Saving.
    std::string HexGridText() const;
    std::string HexGroupText() const;
    // Stores the game. A move is decided whole when it begins, so whatever is still playing out
    // on screen, what is stored is where the move ends.
    void StoreHexGrid();
    // True from a launch until the board is at rest with a new piece waiting.
    bool IsMoveInProgress() const;
    // A power-up playing out a change (a strike, a throw, an undo) keeps the board busy.
    void BeginPowerUpMove();
    void EndPowerUpMove();
    // Rebuilds the board and the waiting piece from the stored game. A game that the rules cannot
    // have produced is refused whole and nothing changes: false.
    bool RestoreHexGrid();
    static bool ParseHexGridText(const std::string& text, std::array<std::array<int, row>, column>& cells);
    static bool ParseHexGroupText(const std::string& text, std::vector<int>& numbers);

    // Spawning. Without a piece, the rules deal the next one (or end the game).
    void Spawn(engine::GameObject* piece = nullptr);
    // A piece on screen for the rules' piece, at the template's resting spot.
    engine::GameObject* MakePiece(const model::Piece& piece);
    // The rules' waiting piece made and put on the resting spot; the game ends when it has none.
    void SpawnModelPiece();
    // A piece of this shape given to the player (the tutorial's), with numbers drawn as the
    // board deals them, made the waiting piece at the template's resting spot.
    engine::GameObject* SpawnGiven(model::Shape shape);
    void RefreshAvailableHexNumbers();
    void AddAvailableHexNumber(int number);
    std::vector<const engine::Template*> GetAvialableHexGroups() const;
    std::optional<PatternAndColumn> GetAvialableSpacePosition(const engine::Template& piece) const;
    static std::vector<std::vector<HexGridPos>>& GetPatterns(const engine::Template& piece,
                                                             std::vector<std::vector<HexGridPos>>& patterns);

    // Landing and settling.
    // A release: the rules take the drop whole (false when it cannot land), and the piece is
    // told where each of its tiles comes to rest.
    bool Launch(HexGroup& piece, engine::Vector3 target);
    void UpdateBackHexGrid(const Grid& grid, engine::GameObject* piece);
    bool DecreaseRow();

    // Merging: one pass at a time, each pass starting the next while the board changes.
    void StartDeleteHexs();
    engine::Sequence DeleteHexs();
    engine::Sequence AfterSettle();
    void GetSameColorHexPos(int hexNumber, HexGridPos hexGridPos, std::vector<HexGridPos>& hexPosList);
    static void ResetFlag(std::vector<HexGridPos>& hexPosList);
    void SetDistances(size_t p, std::vector<HexGridPos>& hexPosList);
    static std::vector<HexGridPos> Quicksort(std::vector<HexGridPos> list);
    // True while a pass, a bomb or a revive sweep is under way.
    bool IsResolving() const { return resolving_ > 0; }

    // Plays out a change the rules have already made (a strike's cascade), after the move in
    // progress.
    void PlaySteps(model::Steps steps);

    // Bombs and the revive sweep.
    std::optional<HexGridPos> GetBoomPos() const;
    engine::Sequence BoomAndDelete(HexGridPos hexGridPos, int boomRowNumber, bool isScoreAble);
    // The blast of a band the rules have cleared.
    engine::Sequence Boom(model::Step step);
    // A successful revive: clears the lowest rows and lets play go on.
    void Revive();

    // Coins: the award rule on the game's score, which pays (and stores) a coin when the score
    // has passed the threshold; and coins paid one after another from a place.
    void CheckNextCoinScore(engine::Vector2 pos);
    engine::Sequence CallEarnHex(engine::Vector2 pos, int coinCount);
    // Coins the game has already paid, flying one after another from a place.
    engine::Sequence ShowCoins(engine::Vector2 pos, int coinCount);

    // The tiles of the current piece, in child order of its tile container.
    std::vector<Hex*> NextHexGroupTiles() const;

    // The power-up buttons and the surprise box, as the board and the game stand now.
    void RefreshPowerUps();

    // The screen has caught up with the game: the score, the coins and the coin threshold shown
    // are the game's again.
    void ShowAtRest();

private:
    void SyncNumbers();
    void KnowShapes();
    void ShowRises(const model::Step& step);
    // The coins the steps pay show on the counters only as each arrives.
    void WithholdCoinsOf(const model::Steps& steps);
    void PayCoin(engine::Vector2 pos);
    void AddScore(int points);
    void BlastCell(int x, int y);
    engine::Vector2 TilePosition(const HexGridPos& p) const;

    model::Game game_;
    model::Steps pending_;  // what the move in progress still has to show
    bool inPlay_ = false;
    model::Game start_;
    std::vector<model::Move> moves_;
    bool movesKept_ = false;
    model::Game stored_;
    bool storedValid_ = false;
    int resolving_ = 0;
    int powerUpMoves_ = 0;
    // The power-ups paid by video grey out while no video is to be had, and come back with one.
    int videoWatch_ = 0;
};

}  // namespace tazzle
