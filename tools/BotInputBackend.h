// A backend wrapper that hands the engine the bot's input instead of the device's, so that a
// person watching an autoplay run in a window cannot nudge the piece by accident. The app
// notices (quit, background, foreground) still come from the device.
#pragma once

#include <vector>

#include "engine/BackendWrapper.h"

namespace tools {

class BotInputBackend : public engine::BackendWrapper {
public:
    explicit BotInputBackend(engine::Backend& inner) : BackendWrapper(inner) {}

    // Handed to the engine at the next frame.
    void Push(const engine::InputEvent& e) { queued_.push_back(e); }

    void Poll(std::vector<engine::InputEvent>& events) override {
        std::vector<engine::InputEvent> device;
        inner().Poll(device);
        for (const engine::InputEvent& e : device) {
            using K = engine::InputEvent::Kind;
            if (e.kind == K::PointerDown || e.kind == K::PointerMove || e.kind == K::PointerUp || e.kind == K::Key) {
                continue;
            }
            events.push_back(e);
        }
        events.insert(events.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

private:
    std::vector<engine::InputEvent> queued_;
};

}  // namespace tools
