// The board as plain numbers: 7 columns by 16 half-rows in doubled coordinates (a cell exists
// where column XOR row is odd), each cell empty (0) or holding a tile number (1 to 9, above 9 a
// bomb). Nothing here knows of a screen; the rules in GameModel work on it.
#pragma once

#include <array>
#include <cstdint>

namespace tazzle::model {

constexpr int kColumns = 7;
constexpr int kRows = 16;
constexpr int kCells = kColumns * kRows;
constexpr int kBomb = 10;

struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};

// The six neighbours of a cell, in the order the group search visits them.
inline constexpr int kNeighbours[6][2] = {{0, -2}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 2}};

struct Board {
    std::array<std::int8_t, kCells> n{};

    static constexpr bool Inside(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }
    static constexpr bool Exists(int x, int y) { return Inside(x, y) && ((x ^ y) & 1) == 1; }
    static constexpr int TopRow(int x) { return x % 2 == 0 ? 15 : 14; }
    static constexpr int BottomRow(int x) { return x % 2 == 0 ? 1 : 0; }
    static constexpr int FirstColumn(int y) { return y % 2 == 0 ? 1 : 0; }
    static constexpr int Index(int x, int y) { return x * kRows + y; }

    // The number in a cell; 0 for an empty cell and for any cell off the board.
    int At(int x, int y) const { return Inside(x, y) ? n[static_cast<size_t>(Index(x, y))] : 0; }
    int At(Cell c) const { return At(c.x, c.y); }
    void Set(int x, int y, int v) { n[static_cast<size_t>(Index(x, y))] = static_cast<std::int8_t>(v); }
    void Set(Cell c, int v) { Set(c.x, c.y, v); }
    bool Empty() const;
    int TileCount() const;
    // The highest empty cell of a column (columns hang from their top cell); below 0 when full.
    int TopFree(int x) const;

    bool operator==(const Board&) const = default;
};

}  // namespace tazzle::model
