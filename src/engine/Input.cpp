#include "engine/Input.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

std::vector<InputEvent::Kind> InputState::BeginFrame(const std::vector<InputEvent>& events, int screenHeight) {
    pointerDown = false;
    pointerUp = false;
    keysDown.clear();
    std::vector<InputEvent::Kind> notices;
    for (const InputEvent& e : events) pending_.push_back(e);

    bool pressSeen = false;
    bool releaseSeen = false;
    while (!pending_.empty()) {
        const InputEvent& e = pending_.front();
        using K = InputEvent::Kind;
        if (e.kind == K::PointerDown) {
            if (pressSeen || releaseSeen) break;
            pointerPosition = {e.x, static_cast<float>(screenHeight) - e.y};
            if (!pointerHeld) {  // a press while held means a lost release: keep holding
                pressSeen = true;
                pointerDown = true;
                pointerHeld = true;
            }
        } else if (e.kind == K::PointerUp) {
            // A click quicker than a frame: the press gets this frame and the release the
            // next, so code that looks for one and then the other sees both.
            if (releaseSeen || pressSeen) break;
            if (!pointerHeld) {  // a release without a press: nothing to end
                pending_.pop_front();
                continue;
            }
            releaseSeen = true;
            pointerUp = true;
            pointerHeld = false;
            pointerPosition = {e.x, static_cast<float>(screenHeight) - e.y};
        } else if (e.kind == K::PointerMove) {
            if (releaseSeen) break;  // a move after the release belongs to the next frame
            pointerPosition = {e.x, static_cast<float>(screenHeight) - e.y};
        } else if (e.kind == K::Key) {
            keysDown.push_back(e.key);
        } else {
            notices.push_back(e.kind);
        }
        pending_.pop_front();
    }
    return notices;
}

void InputState::Drop() {
    pointerDown = false;
    pointerHeld = false;
    pointerUp = false;
    keysDown.clear();
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && Engine::Current().input().pointerDown; }
bool Input::GetMouseButton(int button) { return button == 0 && Engine::Current().input().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Engine::Current().input().pointerUp; }
Vector3 Input::mousePosition() { return Vector3(Engine::Current().input().pointerPosition); }
bool Input::GetKeyDown(KeyCode key) {
    const auto& keys = Engine::Current().input().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace engine
