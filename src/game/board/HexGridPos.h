// A cell of the board in doubled coordinates (a cell exists where column XOR row is odd),
// with the working marks of the merge labelling.
#pragma once

namespace tazzle {

class HexGridManager;

struct HexGridPos {
    int x = 0;
    int y = 0;
    int flag = 0;      // 0 unlabelled, 1 labelled, 2 expanded
    int distance = 0;  // label given by the labelling

    HexGridPos() = default;
    HexGridPos(int x_, int y_) : x(x_), y(y_) {}

    bool Equals(const HexGridPos* other) const { return other != nullptr && other->x == x && other->y == y; }
    bool Equals(int x_, int y_) const { return x == x_ && y == y_; }
    bool IsInGridRange() const { return x >= 0 && x <= 6 && y >= 0 && y <= 15; }
    bool IsValue(const HexGridManager& hexGridManager) const;
};

}  // namespace tazzle
