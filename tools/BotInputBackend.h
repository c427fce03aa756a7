// A backend wrapper that hands the engine the bot's input instead of the device's, so that a
// person watching an autoplay run in a window cannot nudge the piece by accident. The app
// notices (quit, background, foreground) still come from the device.
#pragma once

#include <vector>

#include "engine/Backend.h"

namespace tools {

class BotInputBackend : public engine::Backend {
public:
    explicit BotInputBackend(engine::Backend& inner) : inner_(inner) {}

    // Handed to the engine at the next frame.
    void Push(const engine::InputEvent& e) { queued_.push_back(e); }

    int ScreenWidth() const override { return inner_.ScreenWidth(); }
    int ScreenHeight() const override { return inner_.ScreenHeight(); }
    void Poll(std::vector<engine::InputEvent>& events) override {
        std::vector<engine::InputEvent> device;
        inner_.Poll(device);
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
    void UploadTexture(int id, const engine::Atlas& atlas) override { inner_.UploadTexture(id, atlas); }
    void Present(const engine::DrawList& list) override { inner_.Present(list); }
    bool Capture(engine::Image& out) override { return inner_.Capture(out); }
    engine::AudioOut& Audio() override { return inner_.Audio(); }
    engine::Clock& GetClock() override { return inner_.GetClock(); }

private:
    engine::Backend& inner_;
    std::vector<engine::InputEvent> queued_;
};

}  // namespace tools
