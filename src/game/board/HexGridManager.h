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

namespace tazzle {

class Hex;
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

    void Awake() override;
    void Start() override;
    void Update() override;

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
    // Set at a launch: a move begins, and with it the hold on the saved game.
    void Spawnable(bool value);

    // Saving.
    std::string HexGridText() const;
    std::string HexGroupText() const;
    // Writes the board and the waiting piece. While a move is under way (a piece launched and
    // not yet followed by the next, a cascade running, or the piece already landed), what the
    // board shows cannot be restored into a playable game, so the last board at rest is
    // written instead, with its score: at most the move in progress is lost.
    void StoreHexGrid();
    // True from a launch until the board is at rest with a new piece waiting.
    bool IsMoveInProgress() const;
    // The saved game describes one moment at rest. From a launch, a new game or a revive until
    // the board is at rest again (a new piece waits, or the game is lost), storage keeps the
    // last such moment whole: what the move pays (coins, points, a best score) reaches the disk
    // together with the board it ends on, never with the board before it.
    void HoldSaveUntilRest();
    void ReleaseSave();
    // A power-up changing the board (a strike, a throw, an undo) is a move too: from its start
    // the saved game stays the moment before it, and the board at rest after it is the next.
    void BeginPowerUpMove();
    void EndPowerUpMove();
    // A move under way is finished before the app quits, so that quitting saves where it ends.
    bool WantsFramesBeforeQuit() const override { return holdingSave_; }
    void OnDestroy() override;
    // Rebuilds the board and the waiting piece from the stored texts. Texts that the rules
    // cannot have produced are refused whole and nothing changes: false.
    bool RestoreHexGrid();
    static bool ParseHexGridText(const std::string& text, std::array<std::array<int, row>, column>& cells);
    static bool ParseHexGroupText(const std::string& text, std::vector<int>& numbers);

    // Spawning.
    void Spawn(engine::GameObject* piece = nullptr);
    void RefreshAvailableHexNumbers();
    void AddAvailableHexNumber(int number);
    std::vector<const engine::Template*> GetAvialableHexGroups() const;
    std::optional<PatternAndColumn> GetAvialableSpacePosition(const engine::Template& piece) const;
    static std::vector<std::vector<HexGridPos>>& GetPatterns(const engine::Template& piece,
                                                             std::vector<std::vector<HexGridPos>>& patterns);

    // Landing and settling.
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

    // Bombs and the revive sweep.
    std::optional<HexGridPos> GetBoomPos() const;
    engine::Sequence BoomAndDelete(HexGridPos hexGridPos, int boomRowNumber, bool isScoreAble);
    // The blast of a band the rules have cleared.
    engine::Sequence Boom(model::Step step);
    // A successful revive: clears the lowest rows and lets play go on.
    void Revive();

    // Coins.
    void CheckNextCoinScore(engine::Vector2 pos);
    engine::Sequence CallEarnHex(engine::Vector2 pos, int coinCount);

    // The tiles of the current piece, in child order of its tile container.
    std::vector<Hex*> NextHexGroupTiles() const;

    // The power-up buttons and the surprise box, as the board and the game stand now.
    void RefreshPowerUps();

    // The board as the rules see it now.
    model::Game ModelOfBoard() const;

private:
    void ShowRises(const model::Step& step);
    void PayCoin(engine::Vector2 pos);
    void AddScore(int points);
    void BlastCell(int x, int y);
    engine::Vector2 TilePosition(const HexGridPos& p) const;

    void TakeRestSnapshot();

    int resolving_ = 0;
    int powerUpMoves_ = 0;
    struct RestSnapshot {
        std::string board;
        std::string piece;
        int score = 0;
        bool valid = false;
    };
    RestSnapshot rest_;
    bool snapshotPending_ = false;
    bool snapshotUnwritten_ = false;
    bool holdingSave_ = false;
};

}  // namespace tazzle
