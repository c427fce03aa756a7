/*
 * Looks ahead for the bot: it copies the live board and the waiting piece into plain cells, tries
 * the turns and columns on the copy, plays out the merges and rates what is left. PlanMoves ties
 * this together, asking the game's rules where the tiles land, the release checks where to let go,
 * and Resolve with BoardValue what the result is worth. Only the two From functions read live
 * objects, so planning changes nothing in the game. Rows are half-rows: the cells of one column
 * lie two apart, and tiles hang from the top of the board.
 */
#include "MovePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Text.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"

namespace tools {

using tazzle::HexGridManager;

namespace {

float RowY(int row) { return static_cast<float>(row) * HexGridManager::yStepHalf; }

}  // namespace

// ---- the board ------------------------------------------------------------------------------

std::string BoardCells::Picture() const {
    // Rows are written from the top down so the text reads like the screen. Each cell takes three
    // characters, and half-rows where a column has no cell stay blank, which keeps the columns
    // aligned.
    std::string out;
    for (int y = kRows - 1; y >= 0; --y) {
        out += Cat(y < 10 ? " " : "", y, " |");
        for (int x = 0; x < kColumns; ++x) {
            if (!Exists(x, y)) {
                out += "   ";
            } else if (At(x, y) == 0) {
                out += "  .";
            } else {
                char v[8];
                std::snprintf(v, sizeof v, "%3d", At(x, y));
                out += v;
            }
        }
        out += '\n';
    }
    return out;
}

BoardCells BoardCells::From(const HexGridManager& board) {
    BoardCells b;
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            // Zero means an empty cell in the model, so a tile whose number reads 0 or less is
            // stored as 1 and still counts as occupied.
            if (tazzle::Hex* hex = board.GetHex(x, y)) b.Set(x, y, std::max(1, hex->HexNumber()));
        }
    }
    return b;
}

// ---- the piece ------------------------------------------------------------------------------

PieceModel PieceModel::Turned(int taps) const {
    PieceModel turned = *this;
    // The remainder keeps its sign in C++, so six is added to bring negative taps into 0 to 5: -1
    // becomes 5 turns.
    for (int t = 0; t < ((taps % 6) + 6) % 6; ++t) {
        // 60 degrees clockwise in doubled coordinates: (1,1) -> (1,-1) -> (0,-2) -> ...
        for (Cell& c : turned.offsets) {
            const tazzle::model::Cell once = tazzle::model::Turned({c.x, c.y}, 1);
            c = {once.x, once.y};
        }
    }
    return turned;
}

// Ties keep the tiles' own order. MaxPieceY relies on meeting the highest tile of each column
// first, and Lift on the last entry being the lowest tile.
std::vector<size_t> PieceModel::HighestFirst() const {
    std::vector<size_t> order(offsets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return offsets[a].y > offsets[b].y; });
    return order;
}

// Finds the dealt shape and the number of turns that give exactly these offsets. They are compared
// index by index, because the numbers are then copied by index too. Without a match turns is left
// alone.
std::optional<tazzle::model::Piece> PieceModel::AsDealt(int& turns) const {
    for (int s = 0; s <= static_cast<int>(tazzle::model::Shape::Five); ++s) {
        const auto shape = static_cast<tazzle::model::Shape>(s);
        const auto& dealt = tazzle::model::TileOffsets(shape);
        if (dealt.size() != offsets.size()) continue;
        for (int t = 0; t < 6; ++t) {
            bool same = true;
            for (size_t i = 0; i < dealt.size() && same; ++i) {
                const tazzle::model::Cell c = tazzle::model::Turned(dealt[i], t);
                same = c.x == offsets[i].x && c.y == offsets[i].y;
            }
            if (!same) continue;
            turns = t;
            tazzle::model::Piece p;
            p.shape = shape;
            for (size_t i = 0; i < numbers.size() && i < p.numbers.size(); ++i) {
                p.numbers[i] = static_cast<std::int8_t>(numbers[i]);
            }
            return p;
        }
    }
    return std::nullopt;
}

PieceModel PieceModel::From(const tazzle::HexGroup& piece) {
    PieceModel m;
    engine::Vector3 origin = piece.transform()->position();
    for (tazzle::Hex* hex : piece.Tiles()) {
        // World positions already include any turn the player has made, so zero further taps means
        // the piece as it stands. Rounding absorbs small float errors in the positions.
        engine::Vector3 p = hex->transform()->position();
        m.offsets.push_back({engine::Mathf::RoundToInt((p.x - origin.x) / HexGridManager::xStep),
                             engine::Mathf::RoundToInt((p.y - origin.y) / HexGridManager::yStepHalf)});
        m.numbers.push_back(hex->HexNumber());
    }
    if (auto* control = piece.GetComponent<tazzle::HexGroupControl>()) m.releaseAbove = control->targetY;
    return m;
}

// ---- the release ----------------------------------------------------------------------------

std::vector<Cell> PredictLanding(const BoardCells& board, const PieceModel& piece, int column) {
    // Landing takes a dealt shape with a turn count, so the offsets are first translated back into
    // that form. An empty result means that the piece cannot land with its origin over this
    // column.
    int turns = 0;
    std::optional<tazzle::model::Piece> dealt = piece.AsDealt(turns);
    std::array<tazzle::model::Cell, 5> cells{};
    if (!dealt || !tazzle::model::Landing(board, *dealt, {turns, column}, cells)) return {};
    std::vector<Cell> landing;
    for (size_t i = 0; i < piece.offsets.size(); ++i) landing.push_back({cells[i].x, cells[i].y});
    return landing;
}

float MaxPieceY(const BoardCells& board, const PieceModel& piece, int column) {
    // The same steps as the game's own cap, so that the two agree (to the rounding of a turn).
    float a = 0.0f;
    float b = 15.0f;
    std::vector<int> seen;
    // A piece rising into a column meets the hanging tiles with its highest tile there, so lower
    // tiles in a column already seen are skipped.
    for (size_t i : piece.HighestFirst()) {
        int k = column + piece.offsets[i].x;
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
        seen.push_back(k);
        // An empty column is open up to its top cell, row 15 when even and row 14 when odd.
        // Otherwise the limit is the cell below the lowest tile, two half-rows down.
        int j = (k & 1) ^ 15;
        for (int r = 0; r < kRows; ++r) {
            if (board.At(k, r) != 0) {
                j = r - 2;
                break;
            }
        }
        float o = -RowY(piece.offsets[i].y);
        if (a + b > o + static_cast<float>(j)) {
            a = o;
            b = static_cast<float>(j);
        }
    }
    // For a single tile at offset 0 in an even column whose lowest tile is at row 11, b is 9, so
    // the cap lies six half-rows below maxHexY.
    return a + (16.0f - b - 1.0f) * (-HexGridManager::yStepHalf) + tazzle::HexGroupControl::maxHexY;
}

namespace {

// The lift the game gives a piece let go too low: its lowest tile goes up to the bottom row.
int Lift(const PieceModel& piece, int column, int row) {
    if (piece.offsets.empty()) return 0;
    size_t lowest = piece.HighestFirst().back();
    int x = column + piece.offsets[lowest].x;
    int y = row + piece.offsets[lowest].y;
    int m = tazzle::HexGroup::GetMinYByX(std::abs(x));
    return y < m ? m - y : 0;
}

}  // namespace

bool ReleaseAccepted(const BoardCells& board, const PieceModel& piece, int column, int row) {
    // The comparison is strict, so a release exactly at the resting height is refused.
    if (!(RowY(row) > piece.releaseAbove)) return false;
    // The small margin keeps float rounding from refusing a release that sits right on the cap.
    if (RowY(row) > MaxPieceY(board, piece, column) + 1e-4f) return false;
    int lift = Lift(piece, column, row);
    for (const Cell& o : piece.offsets) {
        int x = column + o.x;
        if (x < 0 || x >= kColumns) return false;
        if (board.At(x, row + o.y + lift) != 0) return false;
    }
    return true;
}

int ReleaseRow(const BoardCells& board, const PieceModel& piece, int column) {
    // The search runs from the top down, so the first row that passes is the highest release. The
    // origin itself may lie outside the board as long as every tile is on it.
    for (int row = kRows + 1; row >= -1; --row) {
        // A column and its rows differ in parity: even columns use odd rows and odd columns even
        // ones.
        if (((column ^ row) & 1) == 0) continue;
        if (!ReleaseAccepted(board, piece, column, row) || Lift(piece, column, row) != 0) continue;
        bool onBoard = true;
        for (const Cell& o : piece.offsets) onBoard = onBoard && row + o.y >= 0 && row + o.y < kRows;
        if (onBoard) return row;
    }
    // The search ends at row -1, so PlanMoves can take any lower value to mean that no row was
    // found.
    return -100;
}

// ---- what follows a drop --------------------------------------------------------------------

Outcome Resolve(BoardCells board) {
    tazzle::model::Game game;
    game.board = board;
    tazzle::model::Steps steps;
    tazzle::model::Resolve(game, false, &steps);
    Outcome out;
    for (const tazzle::model::Step& step : steps) {
        out.merges += step.kind == tazzle::model::Step::Kind::Merge ? 1 : 0;
        out.bombs += step.kind == tazzle::model::Step::Kind::Bomb ? 1 : 0;
    }
    out.board.n = game.board.n;
    out.points = game.score;
    return out;
}

// The weights were settled by playing a few hundred games with each candidate set.
double BoardValue(const BoardCells& b) {
    double value = 0.0;
    int tiles = 0;
    int roomyColumns = 0;
    for (int x = 0; x < kColumns; ++x) {
        int filled = 0;
        for (int y = BoardCells::TopRow(x); y >= 0; y -= 2) filled += b.At(x, y) != 0 ? 1 : 0;
        tiles += filled;
        // The penalty grows with the square of the crowding: six tiles in a column cost 8, seven
        // cost 32 and eight cost 72.
        if (filled >= 6) value -= 8.0 * (filled - 5) * (filled - 5);
        if (filled <= 6) ++roomyColumns;
        for (int y = 0; y < kRows; ++y) {
            int v = b.At(x, y);
            if (v == 0) continue;
            // Each pair once: the neighbours above and to the right.
            for (const auto& d : {std::array<int, 2>{0, 2}, {1, 1}, {1, -1}}) {
                // At must give 0 past the edges, since this looks into column 7 and row -1.
                int w = b.At(x + d[0], y + d[1]);
                if (w == 0) continue;
                if (w == v) {
                    value += 10.0;  // half of a merge already in place
                } else if (std::abs(w - v) >= 3) {
                    value -= 2.0;  // far-apart numbers side by side rarely merge again
                }
            }
        }
    }
    // Each free cell of the 56 earns 6, so a board with 20 tiles gains 216.
    value += 6.0 * (kColumns * 8 - tiles);
    if (roomyColumns < 3) value -= 30.0;
    return value;
}

namespace {

// What a drop or a strike leaves, on the same scale for both.
double Worth(const Outcome& o) { return o.points + 6.0 * o.merges + 20.0 * o.bombs + BoardValue(o.board); }

}  // namespace

std::vector<Placement> PlanMoves(const BoardCells& board, const PieceModel& piece, bool unchecked) {
    std::vector<Placement> moves;
    std::vector<PieceModel> tried;
    for (int taps = 0; taps < 6; ++taps) {
        PieceModel turned = piece.Turned(taps);
        bool same = false;
        // A piece that a turn maps onto itself, tile by tile and number by number, is planned
        // once, with the fewest taps.
        for (const PieceModel& t : tried) same = same || (t.offsets == turned.offsets && t.numbers == turned.numbers);
        if (same) continue;
        tried.push_back(turned);
        // The column is that of the piece's origin, which may lie beside the board while its tiles
        // are over it, so the range is wider than the board.
        for (int column = -kColumns; column < 2 * kColumns; ++column) {
            std::vector<Cell> landing = PredictLanding(board, turned, column);
            if (landing.empty()) continue;
            Placement p;
            p.taps = taps;
            p.column = column;
            p.landing = landing;
            p.releaseRow = ReleaseRow(board, turned, column);
            if (p.releaseRow < -1) {
                if (!unchecked) continue;
                p.checked = false;
                // With no release row found, the row where the first tile lands stands in for it,
                // and the placement is marked as unchecked.
                p.releaseRow = landing[0].y;
            }
            BoardCells after = board;
            for (size_t i = 0; i < landing.size(); ++i) after.Set(landing[i].x, landing[i].y, turned.numbers[i]);
            Outcome o = Resolve(after);
            p.merges = o.merges;
            // A hundredth per tap only breaks near ties in favour of fewer turns. The million puts
            // unchecked placements behind the checked ones.
            p.score = Worth(o) - 0.01 * taps - (p.checked ? 0.0 : 1e6);
            moves.push_back(std::move(p));
        }
    }
    std::stable_sort(moves.begin(), moves.end(), [](const Placement& a, const Placement& b) { return a.score > b.score; });
    return moves;
}

// Rates the removal of each tile in turn, best first, on the same scale as drops, so the two can
// be compared. An empty board gives an empty list.
std::vector<Strike> PlanStrikes(const BoardCells& board) {
    std::vector<Strike> strikes;
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            if (board.At(x, y) == 0) continue;
            BoardCells after = board;
            after.Set(x, y, 0);
            Outcome o = Resolve(after);
            strikes.push_back({{x, y}, Worth(o), o.merges});
        }
    }
    std::stable_sort(strikes.begin(), strikes.end(),
                     [](const Strike& a, const Strike& b) { return a.score > b.score; });
    return strikes;
}

}  // namespace tools
