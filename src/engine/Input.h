// The primary pointer (mouse or first touch) and the keys, polled once per frame into the
// current state; "went down this frame" is the difference from the previous frame.
#pragma once

#include <deque>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"

namespace engine {

class InputState {
public:
    // Takes this frame's events. At most one press and one release take effect per frame, so a
    // tap shorter than a frame still shows as down, then up; the rest waits for later frames.
    // Returns the app notices (background, foreground, quit) in order.
    std::vector<InputEvent::Kind> BeginFrame(const std::vector<InputEvent>& events, int screenHeight);
    // Forgets this frame's pointer and keys, and any press still held: what was taken reaches
    // nothing, and a finger still down counts as lifted until it presses again.
    void Drop();

    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;
    bool pointerUp = false;    // went up this frame
    Vector2 pointerPosition;   // pixels, origin at the bottom left
    std::vector<KeyCode> keysDown;

private:
    std::deque<InputEvent> pending_;
};

struct Input {
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static bool GetKeyDown(KeyCode key);
};

}  // namespace engine
