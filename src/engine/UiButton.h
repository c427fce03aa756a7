// A pressable control: a click is a press and a release inside it while it is interactable.
// A button that is not interactable draws its image with the disabled tint.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

class Button final : public Component {
public:
    bool interactable = true;
    Color disabledTint{0.75f, 0.75f, 0.75f, 0.55f};
    Color pressedTint{0.85f, 0.85f, 0.85f, 1.0f};
    std::vector<std::function<void()>> onClick;

    void AddListener(std::function<void()> handler) { onClick.push_back(std::move(handler)); }
    void Click();
    bool pressed() const { return pressed_; }
    // When the press that is down, or that made the last click, began (real time), so that a
    // control can refuse a press that began before it was there to be seen.
    double pressBegan() const { return pressBegan_; }

private:
    friend class engine::Engine;
    bool pressed_ = false;
    double pressBegan_ = -1.0;
};

}  // namespace engine::ui
