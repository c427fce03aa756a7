// What must hold on the board whenever it is at rest (a piece waiting, or the game over), read
// from the live scene. The bot runs these after every drop; each broken rule is one line.
#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace tazzle {
class HexGridManager;
}

namespace tools {

// `waiting` is the piece waiting to be dropped, whose tiles are not on the board yet; null when
// there is none.
//  - every column is one run of tiles from its top cell down, with no hole above a tile;
//  - no three or more connected equal tiles are left unmerged;
//  - every tile the grid holds is alive, a plain number (1 to 9), and at its cell's centre;
//  - every tile object under the board is held by exactly one cell.
std::vector<std::string> CheckBoardAtRest(const tazzle::HexGridManager& board, const engine::GameObject* waiting);

}  // namespace tools
