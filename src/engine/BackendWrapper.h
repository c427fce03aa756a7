// A backend that hands everything to another one: the base of wrappers that change one thing
// about a device (where the input comes from, what the clock says, what is written down).
#pragma once

#include "engine/Backend.h"

namespace engine {

class BackendWrapper : public Backend {
public:
    explicit BackendWrapper(Backend& inner) : inner_(inner) {}

    int ScreenWidth() const override { return inner_.ScreenWidth(); }
    int ScreenHeight() const override { return inner_.ScreenHeight(); }
    void Poll(std::vector<InputEvent>& events) override { inner_.Poll(events); }
    void UploadTexture(int id, const Atlas& atlas) override { inner_.UploadTexture(id, atlas); }
    void Present(const DrawList& list) override { inner_.Present(list); }
    bool Capture(Image& out) override { return inner_.Capture(out); }
    bool CapturePngLater(const std::string& path, CaptureDone done) override {
        return inner_.CapturePngLater(path, std::move(done));
    }
    AudioOut& Audio() override { return inner_.Audio(); }
    Clock& GetClock() override { return inner_.GetClock(); }

protected:
    Backend& inner() { return inner_; }
    const Backend& inner() const { return inner_; }

private:
    Backend& inner_;
};

}  // namespace engine
