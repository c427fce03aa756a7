// One landing shadow: the mark in the cell where a tile of the dragged piece will land.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class HexShadow : public engine::Component {
public:
    explicit HexShadow(int number = 0) : hexNumber(number) {}
    int hexNumber = 0;  // authored per template: the number it stands for
    bool IsPlaced() const { return isPlaced; }
    void IsPlaced(bool value) { isPlaced = value; }

private:
    bool isPlaced = false;
};

}  // namespace tazzle
