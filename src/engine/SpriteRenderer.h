// A world sprite: drawn after sorting by sorting layer, then sorting order, then hierarchy order.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Sprite;

class SpriteRenderer final : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::white();
    int sortingLayer = 0;  // drawn before sorting order: a whole layer above another
    int sortingOrder = 0;
    bool flipX = false;
};

}  // namespace engine
