// Where a user-interface element sits inside its parent's rectangle: anchors, pivot, anchored
// position and size, in canvas units (reference pixels of the 1080 x 1920 layout).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // origin at the bottom left
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Whether the two share more than an edge.
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // Anchors at one point of the parent, with this size.
    void Place(Vector2 anchor, Vector2 position, Vector2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
    }
    // Fills the parent, inset by `inset` on every side.
    void Stretch(float inset = 0.0f) {
        anchorMin = {0.0f, 0.0f};
        anchorMax = {1.0f, 1.0f};
        anchoredPosition = {0.0f, 0.0f};
        sizeDelta = {-2.0f * inset, -2.0f * inset};
    }

    // The rectangle inside `parent`, before this object's own scale.
    Rect Layout(const Rect& parent) const {
        float ax0 = parent.x + parent.width * anchorMin.x;
        float ay0 = parent.y + parent.height * anchorMin.y;
        float ax1 = parent.x + parent.width * anchorMax.x;
        float ay1 = parent.y + parent.height * anchorMax.y;
        float w = (ax1 - ax0) + sizeDelta.x;
        float h = (ay1 - ay0) + sizeDelta.y;
        float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
        float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
        return {px - w * pivot.x, py - h * pivot.y, w, h};
    }

    // Where it was drawn last frame, in canvas units; what the player saw and can press.
    Rect drawnRect;
};

}  // namespace engine
