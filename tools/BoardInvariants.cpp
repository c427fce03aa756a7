/*
 * Checks a board that has come to rest and returns one line of text for each broken rule, so an
 * empty list means that no check failed. It first walks each column for gaps, then the whole grid
 * cell by cell, building a count of how many cells hold each tile. A flood fill over the same grid
 * looks for groups that should have merged. The count is then compared with the tile objects found
 * under the board, in both directions, so it must be complete before those last two passes. The
 * board is only read, and a failure in one pass does not stop the later ones.
 */
#include "BoardInvariants.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "Text.h"
#include "engine/Engine.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"

namespace tools {

using tazzle::Hex;
using tazzle::HexGridManager;

namespace {

// Two ints of at most 11 characters each plus the brackets, comma and terminator need 26 bytes, so
// 32 cannot cut the text short.
std::string CellName(int x, int y) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", x, y);
    return text;
}

// Climbs the parent links, starting with the object itself, so an object counts as inside itself.
// A null on either side gives false.
bool Inside(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (const engine::GameObject* o = object; o != nullptr; o = o->parentObject()) {
        if (o == ancestor) return true;
    }
    return false;
}

}  // namespace

// The waiting piece may be null; when given, its tiles are exempt from having a cell, but the grid
// must not hold them.
std::vector<std::string> CheckBoardAtRest(const HexGridManager& board, const engine::GameObject* waiting) {
    std::vector<std::string> failures;
    constexpr int W = HexGridManager::column;
    constexpr int H = HexGridManager::row;

    // Columns hang from their top cell.
    for (int x = 0; x < W; ++x) {
        // The first empty cell met going down, or -1. Empty cells with nothing beneath them are
        // fine: tiles at y 8 and 4 with 6 empty report a hole at 6, while a lone tile at 8 passes.
        int hole = -1;
        for (int y = HexGridManager::GetStartRowByColumn(x); y >= 0; y -= 2) {
            if (board.GetHex(x, y) == nullptr) {
                if (hole < 0) hole = y;
            } else if (hole >= 0) {
                failures.push_back(Cat("column ", x, " has a hole at ", CellName(x, hole), " above the tile at ", CellName(x, y)));
                break;
            }
        }
    }

    // Tiles in the grid: alive, plain, centred; and no cell outside the board's pattern in use.
    std::map<const Hex*, int> held;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            Hex* hex = board.GetHex(x, y);
            if (hex == nullptr) continue;
            // Counted before the other checks, so a tile that fails them still appears as held in
            // the later passes.
            ++held[hex];
            if (!HexGridManager::IsHexGridPosCorrect(x, y)) {
                failures.push_back(Cat("a tile sits in ", CellName(x, y), ", which is not a cell of the board"));
            }
            if (hex->gameObject()->IsDestroying()) {
                failures.push_back(Cat("the tile in ", CellName(x, y), " is being destroyed"));
            }
            if (hex->HexNumber() < 1 || hex->HexNumber() > Hex::maxHexNumber) {
                failures.push_back(Cat("the tile in ", CellName(x, y), " carries ", hex->HexNumber(), " at rest"));
            }
            engine::Vector2 centre = HexGridManager::GetPosition(tazzle::HexGridPos(x, y));
            engine::Vector2 at = hex->transform()->position().xy();
            if (std::abs(at.x - centre.x) > 1e-3f || std::abs(at.y - centre.y) > 1e-3f) {
                failures.push_back(Cat("the tile in ", CellName(x, y), " is at (", at.x, ",", at.y, "), not at its centre (",
                                       centre.x, ",", centre.y, ")"));
            }
        }
    }

    // Connected equal tiles: three or more should have merged.
    std::array<std::array<bool, H>, W> seen{};
    static constexpr int kNeighbours[6][2] = {{0, -2}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 2}};
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            Hex* start = board.GetHex(x, y);
            if (start == nullptr || seen[static_cast<size_t>(x)][static_cast<size_t>(y)]) continue;
            int number = start->HexNumber();
            std::vector<std::pair<int, int>> group;
            std::vector<std::pair<int, int>> stack{{x, y}};
            // Marked when pushed, not when popped; otherwise two neighbours could push the same
            // cell and inflate the group's size.
            seen[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                group.emplace_back(cx, cy);
                for (const auto& d : kNeighbours) {
                    int nx = cx + d[0];
                    int ny = cy + d[1];
                    Hex* next = board.GetHex(nx, ny);
                    // The null test must come first: coordinates next to an edge can fall outside
                    // the array, and only a cell with a tile may index it.
                    if (next == nullptr || next->HexNumber() != number ||
                        seen[static_cast<size_t>(nx)][static_cast<size_t>(ny)]) {
                        continue;
                    }
                    seen[static_cast<size_t>(nx)][static_cast<size_t>(ny)] = true;
                    stack.emplace_back(nx, ny);
                }
            }
            // Smaller groups, such as a touching pair, are normal at rest.
            if (static_cast<int>(group.size()) >= HexGridManager::destroyCount) {
                std::string cells;
                for (auto [gx, gy] : group) cells += Cat(" ", CellName(gx, gy));
                failures.push_back(Cat(group.size(), " connected ", number, "s left unmerged:", cells));
            }
        }
    }

    // Every tile object on the board belongs to exactly one cell.
    std::vector<Hex*> tiles;
    board.gameObject()->GetComponentsInChildren(tiles);
    for (Hex* hex : tiles) {
        if (hex->gameObject()->IsDestroying()) continue;
        if (waiting != nullptr && Inside(hex->gameObject(), waiting)) continue;
        auto it = held.find(hex);
        // Looked up with find because indexing would add an entry of zero, which the loop below
        // would take for a held tile. Here 0 means a tile no cell knows of, and 2 the same tile in
        // two cells.
        int cells = it == held.end() ? 0 : it->second;
        if (cells != 1) {
            engine::Vector2 at = hex->transform()->position().xy();
            failures.push_back(Cat("a tile ", hex->HexNumber(), " at (", at.x, ",", at.y, ") is held by ", cells, " cells"));
        }
    }
    // The opposite direction: tiles the grid points to that hang elsewhere in the object tree. The
    // map is ordered by address, so the order of these messages can differ between runs.
    for (const auto& [hex, cells] : held) {
        if (!Inside(hex->gameObject(), board.gameObject())) {
            failures.push_back(Cat("the grid holds a tile ", hex->HexNumber(), " that is not on the board"));
        } else if (waiting != nullptr && Inside(hex->gameObject(), waiting)) {
            failures.push_back(Cat("the grid holds a tile ", hex->HexNumber(), " of the waiting piece"));
        }
    }
    return failures;
}

}  // namespace tools
