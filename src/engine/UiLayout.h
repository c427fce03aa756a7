// Stacks the active children of a rectangle from its top down, inside top and bottom padding,
// spreading the space that is left evenly between them. Runs as the canvas is drawn.
#pragma once

#include "engine/Component.h"

namespace engine::ui {

class VerticalLayoutGroup final : public Component {
public:
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    float spacing = 0.0f;                 // at least this much between two children
    bool spreadEvenly = true;             // share the space left over between the gaps
};

}  // namespace engine::ui
