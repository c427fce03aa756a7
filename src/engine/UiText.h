// A user-interface text, laid out by the backend inside its rectangle.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/DrawList.h"
#include "engine/Math.h"

namespace engine::ui {

class Text final : public Component {
public:
    std::string text;
    float fontSize = 60.0f;  // canvas units
    Color color = Color::white();
    TextAlign alignment = TextAlign::Center;
    bool bold = true;
    bool raycastTarget = false;
};

}  // namespace engine::ui
