/*
 * Ranks drops and hammer strikes by playing each one out on a copy of the board. PlanMoves turns
 * the piece, asks PredictLanding for the cells its tiles reach and ReleaseRow for a height to let
 * go at, writes the tiles into a copy and hands it to Resolve. Resolve merges, closes holes and
 * sets off bombs until nothing changes, and Worth scores the result together with the points
 * earned on the way. PlanStrikes takes the same path with one tile removed. The From functions are
 * where live game objects are read; the rest works on plain values.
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
#include "game/pieces/HexBomb.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"

namespace tools {

using tazzle::HexGridManager;

namespace {

// In doubled coordinates the cell straight above or below is two rows away, and a sideways
// neighbour is one column and one row away. Every step keeps x + y odd, as Exists demands.
constexpr int kNeighbours[6][2] = {{0, -2}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 2}};

// Moves every tile of every column up into the holes above it.
bool Collapse(BoardCells& b) {
    bool moved = false;
    for (int x = 0; x < kColumns; ++x) {
        // The next cell to fill. It starts at the top and never falls below y, so no unread tile
        // is overwritten. With row 15 empty, a 4 in row 13 and a 2 in row 11, the 4 moves to 15
        // and the 2 to 13.
        int write = BoardCells::TopRow(x);
        for (int y = BoardCells::TopRow(x); y >= 0; y -= 2) {
            int v = b.At(x, y);
            if (v == 0) continue;
            // A tile already in place must be skipped, or clearing y would erase it.
            if (write != y) {
                b.Set(x, write, v);
                b.Set(x, y, 0);
                moved = true;
            }
            write -= 2;
        }
    }
    return moved;
}

void Flood(const BoardCells& b, int x, int y, int number, std::vector<Cell>& out,
           std::array<std::array<bool, kRows>, kColumns>& seen) {
    // Exists comes first because neighbours may lie off the board, where indexing seen would be
    // out of range.
    if (!BoardCells::Exists(x, y) || seen[static_cast<size_t>(x)][static_cast<size_t>(y)]) return;
    // A cell with another number is left unmarked, so it can still start its own group.
    if (b.At(x, y) != number) return;
    seen[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
    out.push_back({x, y});
    for (const auto& d : kNeighbours) Flood(b, x + d[0], y + d[1], number, out, seen);
}

// The first group of three or more in the game's scan order: rows from the bottom, columns from
// the left.
std::vector<Cell> FirstGroup(const BoardCells& b) {
    std::array<std::array<bool, kRows>, kColumns> seen{};
    // seen is shared by the whole scan, so the cells of a pair that is too small are not flooded
    // again.
    for (int y = 0; y < kRows; ++y) {
        for (int x = HexGridManager::GetStartColumnByRow(y); x < kColumns; x += 2) {
            if (b.At(x, y) == 0 || seen[static_cast<size_t>(x)][static_cast<size_t>(y)]) continue;
            std::vector<Cell> group;
            Flood(b, x, y, b.At(x, y), group, seen);
            if (static_cast<int>(group.size()) >= HexGridManager::destroyCount) return group;
        }
    }
    return {};
}

float RowY(int row) { return static_cast<float>(row) * HexGridManager::yStepHalf; }

}  // namespace

// ---- the board ------------------------------------------------------------------------------

int BoardCells::TopFree(int x) const {
    // Stops at the first gap from the top, whatever lies below it. A full column ends at -1 when x
    // is even and at -2 when it is odd.
    int r = TopRow(x);
    while (r >= 0 && At(x, r) != 0) r -= 2;
    return r;
}

int BoardCells::TileCount() const {
    int count = 0;
    for (const auto& column : n) {
        for (int v : column) count += v != 0 ? 1 : 0;
    }
    return count;
}

std::string BoardCells::Picture() const {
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
            // Since 0 means empty here, a tile whose number is below 1 is stored as 1 to keep its
            // cell occupied.
            if (tazzle::Hex* hex = board.GetHex(x, y)) b.Set(x, y, std::max(1, hex->HexNumber()));
        }
    }
    return b;
}

// ---- the piece ------------------------------------------------------------------------------

PieceModel PieceModel::Turned(int taps) const {
    PieceModel turned = *this;
    // The double remainder also handles negative counts: -1 becomes 5 turns and 7 becomes 1. The
    // halving in each turn is exact while an offset's x and y are both even or both odd, as they
    // are between two cells: (0,2) becomes (1,1).
    for (int t = 0; t < ((taps % 6) + 6) % 6; ++t) {
        // 60 degrees clockwise in doubled coordinates: (1,1) -> (1,-1) -> (0,-2) -> ...
        for (Cell& c : turned.offsets) c = {(c.x + c.y) / 2, (c.y - 3 * c.x) / 2};
    }
    return turned;
}

std::vector<size_t> PieceModel::HighestFirst() const {
    std::vector<size_t> order(offsets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Tiles at equal height keep their tile order, which also settles which one Lift takes as the
    // lowest.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return offsets[a].y > offsets[b].y; });
    return order;
}

PieceModel PieceModel::From(const tazzle::HexGroup& piece) {
    PieceModel m;
    engine::Vector3 origin = piece.transform()->position();
    for (tazzle::Hex* hex : piece.Tiles()) {
        // Offsets come from the tiles' current positions, so any turn already made is included.
        // Rounding to whole cells absorbs small float errors.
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
    std::vector<Cell> landing(piece.offsets.size());
    std::vector<size_t> order = piece.HighestFirst();
    for (size_t k = 0; k < order.size(); ++k) {
        size_t i = order[k];
        int x = column + piece.offsets[i].x;
        if (x < 0 || x >= kColumns) return {};
        int above = 0;
        // Counts the piece's higher tiles that have already taken cells in this column. If the top
        // free row is 11 and two tiles share the column, the higher lands in 11 and the lower in
        // 9.
        for (size_t j = 0; j < k; ++j) above += column + piece.offsets[order[j]].x == x ? 1 : 0;
        int y = board.TopFree(x) - 2 * above;
        if (y < 0) return {};
        // Tiles are visited from the highest down but stored by tile index, so landing lines up
        // with numbers.
        landing[i] = {x, y};
    }
    return landing;
}

float MaxPieceY(const BoardCells& board, const PieceModel& piece, int column) {
    // The same steps as the game's own cap, so that the two agree (to the rounding of a turn).
    float a = 0.0f;
    float b = 15.0f;
    std::vector<int> seen;
    for (size_t i : piece.HighestFirst()) {
        int k = column + piece.offsets[i].x;
        // Only the highest tile of the piece in each column counts towards the cap.
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
        seen.push_back(k);
        // An empty column gives its top row, 15 for even k and 14 for odd. Otherwise the scan from
        // the bottom finds the lowest tile, and j is the cell just below it.
        int j = (k & 1) ^ 15;
        for (int r = 0; r < kRows; ++r) {
            if (board.At(k, r) != 0) {
                j = r - 2;
                break;
            }
        }
        // A tile above the origin makes this negative, which lowers the cap for the origin.
        float o = -RowY(piece.offsets[i].y);
        if (a + b > o + static_cast<float>(j)) {
            a = o;
            b = static_cast<float>(j);
        }
    }
    // Each row that b lies below 15 takes one half step off the cap. With a = 0, b = 15 gives
    // maxHexY itself, and a lowest tile in row 9 gives b = 7 and a cap eight half steps lower.
    return a + (16.0f - b - 1.0f) * (-HexGridManager::yStepHalf) + tazzle::HexGroupControl::maxHexY;
}

namespace {

// The lift the game gives a piece let go too low: its lowest tile goes up to the bottom row.
int Lift(const PieceModel& piece, int column, int row) {
    if (piece.offsets.empty()) return 0;
    size_t lowest = piece.HighestFirst().back();
    int x = column + piece.offsets[lowest].x;
    int y = row + piece.offsets[lowest].y;
    // ReleaseAccepted asks for the lift before it checks the columns, so x can be negative here.
    int m = tazzle::HexGroup::GetMinYByX(std::abs(x));
    return y < m ? m - y : 0;
}

}  // namespace

bool ReleaseAccepted(const BoardCells& board, const PieceModel& piece, int column, int row) {
    // The bound is strict: a release exactly at releaseAbove is refused.
    if (!(RowY(row) > piece.releaseAbove)) return false;
    // The small margin keeps float rounding from refusing a row that lies exactly on the cap.
    if (RowY(row) > MaxPieceY(board, piece, column) + 1e-4f) return false;
    int lift = Lift(piece, column, row);
    for (const Cell& o : piece.offsets) {
        int x = column + o.x;
        if (x < 0 || x >= kColumns) return false;
        // At gives 0 outside the rows, so a tile above or below the board passes here; ReleaseRow
        // tests the rows itself.
        if (board.At(x, row + o.y + lift) != 0) return false;
    }
    return true;
}

int ReleaseRow(const BoardCells& board, const PieceModel& piece, int column) {
    // The origin may lie just outside the board while the tiles are on it, so the search runs from
    // row 17 down to -1.
    for (int row = kRows + 1; row >= -1; --row) {
        // The origin has to sit on a cell centre, where column and row differ in parity.
        if (((column ^ row) & 1) == 0) continue;
        if (!ReleaseAccepted(board, piece, column, row) || Lift(piece, column, row) != 0) continue;
        bool onBoard = true;
        for (const Cell& o : piece.offsets) onBoard = onBoard && row + o.y >= 0 && row + o.y < kRows;
        if (onBoard) return row;
    }
    return -100;
}

// ---- what follows a drop --------------------------------------------------------------------

Outcome Resolve(BoardCells board) {
    Outcome out;
    // The cap on rounds guarantees an end. Each round does one thing, a merge, a collapse or a
    // blast, and then looks at the board afresh.
    for (int guard = 0; guard < 200; ++guard) {
        std::vector<Cell> group = FirstGroup(board);
        if (!group.empty()) {
            Cell root = group.front();
            for (const Cell& c : group) {
                out.points += board.At(c.x, c.y);
                // The merged tile stays in the group's highest cell, the leftmost one on a tie.
                // Three connected 2s earn 6 points and leave a single 3 there.
                if (c.y > root.y || (c.y == root.y && c.x < root.x)) root = c;
            }
            int raised = board.At(root.x, root.y) + 1;
            for (const Cell& c : group) board.Set(c.x, c.y, 0);
            board.Set(root.x, root.y, raised);
            ++out.merges;
            Collapse(board);
            continue;
        }
        // Reached when no group is left but a hole remains, as after a strike; closing it can
        // bring equal tiles together, so the groups are searched again.
        if (Collapse(board)) continue;
        bool blasted = false;
        for (int y = kRows - 1; y >= 1 && !blasted; --y) {
            for (int x = 0; x < kColumns && !blasted; ++x) {
                // A number above 9 acts as a bomb. Bombs wait until no merge or hole is left, and
                // go off one at a time from the highest row.
                if (board.At(x, y) <= 9) continue;
                // The blast clears three full rows: the bomb's own and one on either side, or 13
                // to 15 for a bomb in row 15.
                int from = y == 15 ? 13 : y - 1;
                int to = y == 15 ? 15 : y + 1;
                for (int r = from; r <= to; ++r) {
                    for (int c = 0; c < kColumns; ++c) {
                        if (!BoardCells::Exists(c, r)) continue;
                        board.Set(c, r, 0);
                        // Every cell in those rows earns the score, empty or not. Odd rows have 4
                        // cells and even rows 3, so a bomb in row 10 counts 4 + 3 + 4 = 11 cells.
                        out.points += tazzle::HexBomb::bombScore;
                    }
                }
                ++out.bombs;
                blasted = true;
            }
        }
        if (!blasted) break;
        Collapse(board);
    }
    out.board = board;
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
        // The penalty grows with the square: 6 tiles cost 8, 7 cost 32 and a full column of 8
        // costs 72.
        if (filled >= 6) value -= 8.0 * (filled - 5) * (filled - 5);
        if (filled <= 6) ++roomyColumns;
        for (int y = 0; y < kRows; ++y) {
            int v = b.At(x, y);
            if (v == 0) continue;
            // Each pair once: the neighbours above and to the right.
            for (const auto& d : {std::array<int, 2>{0, 2}, {1, 1}, {1, -1}}) {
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
    // Each column has 8 cells, so this pays 6 for every empty one, 336 for an empty board.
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
        // Skips turns that change nothing, such as those of a single tile at the origin. Tiles are
        // compared in order, so a turn that swaps two equal tiles still counts as new.
        for (const PieceModel& t : tried) same = same || (t.offsets == turned.offsets && t.numbers == turned.numbers);
        if (same) continue;
        tried.push_back(turned);
        // The origin can lie beside the board while the tiles are on it, so the range is wide and
        // PredictLanding rejects what does not fit.
        for (int column = -kColumns; column < 2 * kColumns; ++column) {
            std::vector<Cell> landing = PredictLanding(board, turned, column);
            if (landing.empty()) continue;
            Placement p;
            p.taps = taps;
            p.column = column;
            p.landing = landing;
            p.releaseRow = ReleaseRow(board, turned, column);
            // ReleaseRow reports failure as -100, while -1 is still a valid row.
            if (p.releaseRow < -1) {
                if (!unchecked) continue;
                p.checked = false;
                p.releaseRow = landing[0].y;
            }
            BoardCells after = board;
            for (size_t i = 0; i < landing.size(); ++i) after.Set(landing[i].x, landing[i].y, turned.numbers[i]);
            Outcome o = Resolve(after);
            p.merges = o.merges;
            // The tap cost is at most 0.05, enough to prefer fewer turns between equal results.
            // The large deduction sorts unconfirmed drops after the confirmed ones.
            p.score = Worth(o) - 0.01 * taps - (p.checked ? 0.0 : 1e6);
            moves.push_back(std::move(p));
        }
    }
    std::stable_sort(moves.begin(), moves.end(), [](const Placement& a, const Placement& b) { return a.score > b.score; });
    return moves;
}

std::vector<Strike> PlanStrikes(const BoardCells& board) {
    std::vector<Strike> strikes;
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            if (board.At(x, y) == 0) continue;
            BoardCells after = board;
            // This leaves a hole, which Resolve closes by raising the tiles below it.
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
