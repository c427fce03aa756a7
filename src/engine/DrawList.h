// What one frame asks the backend to draw, in order, in screen pixels with the origin at the
// top left. The engine builds it; a backend only rasterises it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A textured quad from an uploaded sheet, rotated about its centre.
struct DrawSprite {
    int texture = 0;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    float centerX = 0.0f, centerY = 0.0f;  // destination centre
    float width = 0.0f, height = 0.0f;     // destination size
    float angleDeg = 0.0f;                 // clockwise on screen, as the renderer expects
    bool flipX = false;
    Color tint;
    bool operator==(const DrawSprite&) const = default;
};

struct DrawRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    Color color;
    bool operator==(const DrawRect&) const = default;
};

// Text laid out inside a box; the backend picks the font and measures.
struct DrawText {
    std::string text;  // UTF-8; "\n" breaks lines
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float sizePx = 16.0f;
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = true;
    // Drawn under the glyphs, reaching this far beyond their edges; 0: none.
    float outlinePx = 0.0f;
    Color outlineColor = Color::clear();
    // When the widest line is wider than the box at sizePx, drawn at the largest whole pixel
    // size at which every line fits (at least 1 px).
    bool shrinkToFit = false;
    // What the things around the text scale it by (a popup opening): laid out at sizePx in
    // the box shrunk back by this about its centre, then the whole picture scaled by it. A
    // label inside something that scales keeps one picture, resized, instead of being set
    // again at every size it passes through; at 1 it is set at its exact size.
    float scale = 1.0f;
    bool operator==(const DrawText&) const = default;
};

using DrawCommand = std::variant<DrawSprite, DrawRect, DrawText>;

struct DrawList {
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<DrawCommand> commands;
    void Clear() { commands.clear(); }
    bool operator==(const DrawList&) const = default;
};

}  // namespace engine
