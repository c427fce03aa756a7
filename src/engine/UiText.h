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
    // A rim of this colour around the glyphs, this wide in canvas units; 0: none. It fades
    // with the text: its alpha is taken times the text colour's alpha.
    Color outlineColor = Color::clear();
    float outlineWidth = 0.0f;
    // A label that would run past its rectangle's width is drawn at a smaller size instead.
    bool shrinkToFit = false;
};

}  // namespace engine::ui
