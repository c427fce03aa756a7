// A user-interface image: a sprite, or a plain rectangle of colour when there is none.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
struct Sprite;
namespace ui {

class Image final : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::white();
    bool raycastTarget = true;
    bool preserveAspect = false;
};

}  // namespace ui
}  // namespace engine
