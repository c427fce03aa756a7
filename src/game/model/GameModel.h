// Everything a game is, as one plain value, and the rules as functions on it. A move is decided
// here in full the moment it begins: the board it ends on, the points, the coins, the next
// piece. The components on screen play the steps out with their own timings; the save writes
// the value whole. Nothing in here knows of a scene, a clock or storage, so the same code runs
// in the game, in the bot, in a benchmark and on a server replaying a submitted game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/Board.h"

namespace tazzle::model {

// The game's own generator (xoshiro256**, seeded through splitmix64): the same seed deals the
// same pieces on every platform, whatever else draws random numbers around the game.
class GameRandom {
public:
    explicit GameRandom(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t Next();
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Four hexadecimal words; FromText refuses anything else, and an all-zero state.
    std::string Text() const;
    bool FromText(const std::string& text);
    bool operator==(const GameRandom&) const = default;

private:
    std::array<std::uint64_t, 4> s_{};
};

enum class Shape : std::int8_t { Three = 0, Four = 1, Five = 2 };
// The game deals threes and fours; a five has shapes that fit, but no piece of its own.
constexpr int kDealtShapes = 2;
constexpr int kShapes = 3;
int TileCount(Shape shape);
// The piece's name on screen and in the undo record: "HexGroup3", "HexGroup4", "HexGroup5".
const char* ShapeName(Shape shape);
// Tile offsets from the piece's first tile, in doubled coordinates, before any turn, in the
// order the piece keeps its tiles.
const std::vector<Cell>& TileOffsets(Shape shape);
// The footprints that make a shape fit somewhere (the deal's test for a game over).
const std::vector<std::vector<Cell>>& FitPatterns(Shape shape);
// An offset after `turns` turns of 60 degrees clockwise.
Cell Turned(Cell offset, int turns);

struct Piece {
    Shape shape = Shape::Three;
    std::array<std::int8_t, 5> numbers{-1, -1, -1, -1, -1};  // -1: not drawn yet
    int Size() const { return TileCount(shape); }
    bool operator==(const Piece&) const = default;
};

// A drop: the piece turned `turns` times clockwise, let go with its first tile over `column`.
struct Drop {
    int turns = 0;
    int column = 0;
    bool operator==(const Drop&) const = default;
};

// The numbers new tiles may take, as the board keeps them between two deals: merges add to it,
// and a draw may take the 9 out of it.
struct Available {
    std::array<std::int8_t, 10> n{};
    int size = 0;
    bool Has(int number) const;
    void Add(int number);  // plain numbers only, each once
    void Remove(int number);
    int At(int i) const { return n[static_cast<size_t>(i)]; }
    bool operator==(const Available&) const = default;
};

// What an undo puts back: the moment just before the last drop.
struct UndoRecord {
    bool valid = false;
    Board board;
    Piece piece;
    bool pieceKnown = true;  // false: a record naming no piece; an undo deals one with its numbers
    std::vector<int> numbers;  // the recorded piece's numbers as stored, for the tiles it has
    // The rest of that moment. A record from before these were kept holds only the board and
    // the piece (`scores` false), and an undo of it leaves the score where it is.
    bool scores = false;
    int score = 0;
    int best = 0;
    int nextCoinScore = 100;
    int comboMerges = 0;
    int comboNumber = 0;
    int coinsEarned = 0;  // what the drop paid, taken back by the undo
    bool operator==(const UndoRecord&) const = default;
};

enum class HammerVideo : std::int8_t { Open = 0, Won = 1, Used = 2 };

struct Game {
    static constexpr int DefaultCoin = 50;
    static constexpr int DefaultPrice = 20;
    static constexpr int CoinStep = 100;
    static constexpr int ComboMergeCount = 3;
    static constexpr int ComboScore = 10;
    static constexpr int BombScore = 10;
    static constexpr int BoxFillScore = 500;
    // Beyond any game, and far enough below the int limit that sums never wrap.
    static constexpr int MaxScore = 1 << 30;
    static constexpr int MaxCoin = 999'999'999;

    Board board;
    Piece piece;
    bool hasPiece = false;
    int score = 0;
    int best = 0;
    // The best score of the last 24 hours and when it was set, as the game-over screen keeps
    // them (the clock is the screen's, not the rules'); -1 before there is one.
    int best24 = -1;
    std::string best24Date;
    int coins = DefaultCoin;
    int nextCoinScore = CoinStep;
    int comboMerges = 0;  // merges since the last deal
    int comboNumber = 0;
    int hammerPrice = DefaultPrice;
    HammerVideo hammerVideo = HammerVideo::Open;
    int trashPrice = DefaultPrice;
    bool trashVideoUsed = false;
    int undoStock = 0;
    bool undoUsed = false;
    UndoRecord undo;
    int boxScore = 0;  // the score at which the box began to fill
    bool reviveUsed = false;
    bool lost = false;  // no piece fits: the game is over unless a revive brings it back
    int tipStatus = 0;  // the tutorial's stage passed: 0 none, 3 all
    Available available;
    GameRandom random;
    // The shapes the game has pieces for, one bit each (Three, Four, Five), in deal order.
    std::uint8_t shapes = 0b011;

    bool operator==(const Game&) const = default;
};

// ---- what a move does, in the order the screen shows it ---------------------------------------

// One tile of a merging group flying into its neighbour nearer the root.
struct Absorb {
    Cell from;
    Cell into;
    bool pauseBefore = false;  // the tiles of a new, smaller label wait a little first
    int points = 0;
    bool coin = false;  // the score passed the next coin threshold: a coin flies from `from`
};

struct Step {
    enum class Kind : std::int8_t { Merge, Settle, Bomb, Deal, Lost };
    Kind kind = Kind::Merge;

    // Merge: the group in merge order (root first), the tiles flying in, the root's own points,
    // its new number, and the combo it may make.
    std::vector<Cell> group;
    std::vector<Absorb> absorbs;
    Cell root;
    int rootPoints = 0;
    bool rootCoin = false;
    int number = 0;
    bool combo = false;
    int comboNumber = 0;  // coins paid for the combo, one after another from the root
    bool comboCoin = false;

    // Settle: tiles rising into the holes above them, in the order they start.
    struct Rise {
        Cell from;
        Cell to;
    };
    std::vector<Rise> rises;

    // Bomb, and the revive's sweep: the band around `centre`, `rowNumber` half-rows high, swept
    // outward from its column; `hasBomb` when a bomb tile sat there.
    Cell centre;
    bool hasBomb = false;
    int rowNumber = 3;
    bool scored = true;
    int points = 0;
    bool coin = false;  // one coin flies from the centre

    // Deal: the next piece.
    Piece piece;

    int scoreAfter = 0;
};

using Steps = std::vector<Step>;

// The coins a move's steps pay, all told.
int CoinsPaid(const Steps& steps);

// ---- the rules ------------------------------------------------------------------------------

// The power-ups of a new game: first prices, and each one video unused.
void NewGamePowerUps(Game& game);

// A new game: an empty board and everything that lives one game set back. Coins, the best score,
// the undo stock and record and the tutorial's progress go on; `seed` starts the deals.
void NewGame(Game& game, std::uint64_t seed);

// The numbers new tiles may take, rebuilt from the tutorial, the score and the board.
void RefreshAvailable(Game& game);
// The first footprint of `shape` that fits the board (its index in FitPatterns), and its anchor's
// column; false if none.
bool FitsSomewhere(const Board& board, Shape shape, int* column = nullptr, int* pattern = nullptr);
// The next piece, as an ordinary deal makes it; with no shape that fits, the game is lost.
void Deal(Game& game, Steps* steps = nullptr);
// A piece of this shape with numbers drawn as the board deals them now (the tutorial's pieces).
void DealGiven(Game& game, Shape shape);
// Draws the numbers of the piece's tiles that have none yet, in tile order.
void DrawNumbers(Game& game, Piece& piece);

// Where each tile of the piece comes to rest: it rises into the highest free cell of its column,
// below the higher tiles of the piece in the same column. False when a tile would leave the board.
bool Landing(const Board& board, const Piece& piece, Drop drop, std::array<Cell, 5>& cells);

// The player lets go of the waiting piece: the undo records the moment before, the tiles land,
// everything the landing sets off is resolved and the next piece is dealt (or the game is lost).
// False, and nothing changed, when the drop cannot land.
// `landed`, when given, receives the cell each tile came to rest in, in tile order.
bool DropPiece(Game& game, Drop drop, Steps* steps = nullptr, std::array<Cell, 5>* landed = nullptr);

// The merge's own working steps, for a look at one group: the tiles equal to `number` joined to
// `seed` (highest row first, then leftmost: the root leads), their depth-first labels from the
// entry `from`, and their order by label as the merge takes them.
struct Labelled {
    Cell cell;
    int flag = 0;      // 0 unlabelled, 1 labelled, 2 expanded
    int distance = 0;  // the label
};
std::vector<Labelled> SameNumberGroup(const Board& board, int number, Cell seed);
void LabelGroup(std::vector<Labelled>& group, size_t from);
std::vector<Labelled> SortByLabel(const std::vector<Labelled>& group);

// Resolves the board until nothing changes: merges, holes closing, bombs. With `deal`, the next
// piece follows (a drop, a revive); without, the board just comes to rest (a strike).
void Resolve(Game& game, bool deal, Steps* steps = nullptr);

// One settling of the board: every tile below a hole rises to close it. False when none moved.
bool Settle(Game& game, Steps* steps = nullptr);
// A band of `rowNumber` half-rows around `centre` blasted across the board (a bomb's, or the
// revive's sweep), for 10 points a cell when `scored`, then one coin check.
void Explode(Game& game, Cell centre, int rowNumber, bool scored, Steps* steps = nullptr);

// The hammer: can it strike now, and the strike itself (paid in coins, else with the free strike
// a video won), after which the tiles below rise and what that sets off resolves.
bool CanStrike(const Game& game);
bool Strike(Game& game, Cell cell, Steps* steps = nullptr);
// A video watched for the hammer wins one free strike, once a game.
bool WinHammerVideo(Game& game);

// The trash: the waiting piece thrown away, paid in coins or with the game's one video, and a
// new piece chosen to merge where it would land. With no shape that fits, the game is lost.
bool CanThrow(const Game& game, bool byVideo);
// Where a replacement would land in a column: under its lowest tile, or the top row when empty.
Cell ReplacementLanding(const Board& board, int column);
// The cells around a landing cell that hold a plain number, in the order the trash weighs them.
int NumbersAround(const Board& board, Cell at, std::array<Cell, 5>& out);
// A number worth giving the replacement: one a pair of those cells shares, else one that one of
// them shares with a tile next to it; -1 for none.
int MatchNumber(const Board& board, const std::array<Cell, 5>& near, int count);
// The replacement's given numbers for a shape placed at `column`: tile 1 carries the number to
// merge with, and tile 0 too when only a single tile was there to go on; the rest stay undrawn.
void GiveReplacementNumbers(const Board& board, Piece& piece, int column);
bool Throw(Game& game, bool byVideo, Steps* steps = nullptr);

// The undo: the moment before the last drop, paid with a charge (a video gives one first).
bool CanUndo(const Game& game);
bool Undo(Game& game, bool byVideo);

// Charges added to the undo stock (the box, the daily bonus, a video), which never passes what an
// int holds whatever storage held.
void AddUndoCharges(Game& game, int charges);

// The revive: the lowest six half-rows swept away, the board settled, the next piece dealt.
void Revive(Game& game, Steps* steps = nullptr);

// The surprise box: its fill in tenths (0 to 100), and its opening, which pays one prize of coins
// or undo charges and starts the filling again from the score.
int BoxPercent(const Game& game);
bool BoxFull(const Game& game);
struct Prize {
    int coins = 0;  // 20 to 100, in steps of 20
    int undo = 0;   // 1 to 5
    bool coinWon = false;
};
Prize OpenBox(Game& game);

// The award rule: one coin when the score has reached the next threshold, which then moves on
// by 100 (one check pays at most one). True when it paid.
bool CheckNextCoinScore(Game& game);

// Coins and scores kept within what the game can show, whatever storage held.
int ClampScore(long long value);
int ClampCoin(long long value);
int DoubledPrice(int price);

}  // namespace tazzle::model
