// A world sprite: drawn after sorting by sorting order, then by hierarchy order.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Sprite;

class SpriteRenderer : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::white();
    int sortingOrder = 0;
    bool flipX = false;
};

}  // namespace engine
