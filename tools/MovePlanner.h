// The bot's picture of the board and of the waiting piece, and its choice of a drop. Where tiles
// land and what a drop sets off are the game's own rules (the model); what is the bot's own is
// the picture of the piece on screen, the release heights the piece control accepts, and how it
// weighs a board.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/model/GameModel.h"

namespace tazzle {
class HexGridManager;
class HexGroup;
}  // namespace tazzle

namespace tools {

constexpr int kColumns = tazzle::model::kColumns;
constexpr int kRows = tazzle::model::kRows;

struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};

// The numbers on the board: 0 for an empty cell.
struct BoardCells : tazzle::model::Board {
    // One line per row, row 15 first: the number, "." for an empty cell, blank where no cell is.
    std::string Picture() const;

    static BoardCells From(const tazzle::HexGridManager& board);
};

// The waiting piece as offsets from its origin in cells (doubled coordinates), at the turn it
// has now, with its numbers, in the tile order the game keeps.
struct PieceModel {
    std::vector<Cell> offsets;
    std::vector<int> numbers;
    float releaseAbove = -0.4f;  // the piece is taken only when let go higher than this

    // After `taps` turns of 60 degrees clockwise.
    PieceModel Turned(int taps) const;
    // Tile indices from the highest tile down, as the game orders them for landing.
    std::vector<size_t> HighestFirst() const;
    // The same piece as the rules know it, and the turns that bring it from its dealt position
    // to this one; nothing for a piece of no known shape.
    std::optional<tazzle::model::Piece> AsDealt(int& turns) const;

    static PieceModel From(const tazzle::HexGroup& piece);
};

struct Placement {
    int taps = 0;        // turns to make first
    int column = 0;      // column of the piece's origin
    int releaseRow = 0;  // row of the piece's origin when it is let go
    bool checked = true;  // false: the release height is a guess the bot's model could not confirm
    std::vector<Cell> landing;  // the cell every tile ends in, in tile order
    double score = 0.0;
    int merges = 0;  // merges the drop is expected to set off
};

// Where the tiles of `piece`, let go with its origin in `column`, come to rest: each rises to the
// highest free cell of its column, below the higher tiles of the piece in the same column. Empty
// when a tile would leave the board.
std::vector<Cell> PredictLanding(const BoardCells& board, const PieceModel& piece, int column);

// The game's cap on the height of the piece's origin while it is dragged, at this column.
float MaxPieceY(const BoardCells& board, const PieceModel& piece, int column);
// Whether the game takes a release with the piece's origin at the centre of (column, row).
bool ReleaseAccepted(const BoardCells& board, const PieceModel& piece, int column, int row);
// The best row to let go from for this column: the highest accepted one with every tile on the
// board. Below -1 when there is none.
int ReleaseRow(const BoardCells& board, const PieceModel& piece, int column);

// What the board becomes once merges and bombs have played out.
struct Outcome {
    BoardCells board;
    int merges = 0;
    int bombs = 0;
    int points = 0;
};
Outcome Resolve(BoardCells board);

// Every drop the bot could make, best first. With `unchecked`, drops whose release height the
// model cannot confirm are listed too (after the others), as a last resort.
std::vector<Placement> PlanMoves(const BoardCells& board, const PieceModel& piece, bool unchecked = false);

// How good a settled board is for what comes next: room, equal neighbours, low columns.
double BoardValue(const BoardCells& board);

// A tile the hammer could knock out, and what the board is worth once the tiles below have
// risen into its cell and what that sets off has played out.
struct Strike {
    Cell cell;
    double score = 0.0;
    int merges = 0;
};
// Every tile of the board as a strike, best first.
std::vector<Strike> PlanStrikes(const BoardCells& board);

}  // namespace tools
