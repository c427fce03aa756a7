#include "game/services/SaveNotice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"

namespace tazzle {

const char* SaveNotice::TextFor(engine::PrefsNotice notice) {
    switch (notice) {
        case engine::PrefsNotice::SavingDisabled:
            return kSavingDisabledText;
        case engine::PrefsNotice::SetAside:
            return kSetAsideText;
        case engine::PrefsNotice::NotKept:
            return kNotKeptText;
        case engine::PrefsNotice::SaveFailed:
            return kSaveFailedText;
        case engine::PrefsNotice::None:
            break;
    }
    return "";
}

// The store hands each problem out once, so a message cut short by a scene reload is not
// repeated by the next scene's notice; one that comes while another shows waits for it. An
// answer waits behind a problem, never the other way round: the saved data matters more.
void SaveNotice::Update() {
    engine::GameObject* shownPill = pill.get();
    if (shownPill == nullptr || message.get() == nullptr) return;
    const double now = engine().time().realtimeSinceStartup;
    if (shownPill->activeSelf() && now >= hideAt_) Hide();
    if (shownPill->activeSelf()) {
        Place();
        return;
    }
    const engine::PrefsNotice notice = engine::PlayerPrefs::TakeNotice();
    if (notice != engine::PrefsNotice::None) {
        Show(TextFor(notice), false);
    } else if (!waitingAnswer_.empty()) {
        Show(waitingAnswer_, true);
        waitingAnswer_.clear();
    }
}

void SaveNotice::Post(const std::string& text) {
    const engine::GameObject* shownPill = pill.get();
    if (shownPill == nullptr || message.get() == nullptr || text.empty()) return;
    if (!shownPill->activeSelf() || showingAnswer_) {
        Show(text, true);
        waitingAnswer_.clear();
    } else {
        waitingAnswer_ = text;
    }
}

void SaveNotice::Withdraw() {
    waitingAnswer_.clear();
    if (showingAnswer_) Hide();
}

std::string SaveNotice::Shown() const {
    const engine::GameObject* shownPill = pill.get();
    const engine::ui::Text* text = message.get();
    if (shownPill == nullptr || text == nullptr || !shownPill->activeSelf()) return "";
    return text->text;
}

void SaveNotice::Show(const std::string& text, bool answer) {
    engine::GameObject* shownPill = pill.get();
    engine::ui::Text* shownText = message.get();
    if (shownPill == nullptr || shownText == nullptr) return;
    shownText->text = text;
    shownPill->SetActive(true);
    showingAnswer_ = answer;
    hideAt_ = engine().time().realtimeSinceStartup + kShowSeconds;
    Place();
}

namespace {

using engine::GameObject;
using engine::Rect;

// Seen at all: shown, and not inside something faded out whole (a popup under another).
bool Visible(const GameObject* o) {
    if (!o->activeInHierarchy()) return false;
    for (const engine::Transform* t = &o->transform(); t != nullptr; t = t->parent()) {
        auto* group = t->gameObject()->GetComponent<engine::ui::CanvasGroup>();
        if (group != nullptr && group->alpha <= 0.01f) return false;
    }
    return true;
}

float Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// What the player reads or presses on the screen in front: the last full-screen layer drawn
// (the home screen, the game over, a popup's veil; the header, under all of them, when none is
// up) and everything drawn over it.
// What lies under a veil cannot be pressed, and the veil's own screen is what is being read.
void KeepClear(const GameObject* canvas, const GameObject* notices, const Rect& screen, std::vector<Rect>& out,
               bool& boardInFront) {
    int front = 0;
    for (int i = 0; i < canvas->childCount(); ++i) {
        const GameObject* layer = canvas->child(i);
        if (layer == notices || !Visible(layer)) continue;
        // A layer hides (or at least veils) what is under it: it draws over the whole screen.
        const auto* rect = layer->GetComponent<engine::RectTransform>();
        const auto* image = layer->GetComponent<engine::ui::Image>();
        if (rect != nullptr && image != nullptr && image->enabled() &&
            rect->drawnRect.width * rect->drawnRect.height >= 0.95f * screen.width * screen.height) {
            front = i;
        }
    }
    boardInFront = canvas->child(front)->name == "HudPanel";
    for (int i = front; i < canvas->childCount(); ++i) {
        const GameObject* layer = canvas->child(i);
        if (layer == notices || !Visible(layer)) continue;
        std::vector<engine::ui::Button*> buttons;
        layer->GetComponentsInChildren(buttons);
        for (const engine::ui::Button* b : buttons) {
            const auto* rect = b->GetComponent<engine::RectTransform>();
            // A button as large as the screen (tap anywhere to go on) covers everything anyway.
            if (rect == nullptr || !b->enabled() || !Visible(b->gameObject())) continue;
            const Rect& r = rect->drawnRect;
            if (r.width * r.height < 0.5f * screen.width * screen.height) out.push_back(r);
        }
        std::vector<engine::ui::Text*> texts;
        layer->GetComponentsInChildren(texts);
        for (const engine::ui::Text* t : texts) {
            const auto* rect = t->GetComponent<engine::RectTransform>();
            if (rect != nullptr && t->enabled() && !t->text.empty() && Visible(t->gameObject())) {
                out.push_back(rect->drawnRect);
            }
        }
    }
}

}  // namespace

// Answers come at any moment on any screen: over the game-over card they hid the best score and
// the retry button. Each frame the pill looks for the height nearest its own place that covers
// nothing the player reads or presses (the numbered tiles included, when the board is in
// front), and takes the least covered one when nothing is free. It stays where it is while
// that is still free, so it does not wander.
void SaveNotice::Place() {
    GameObject* shownPill = pill.get();
    auto* pillRect = shownPill != nullptr ? shownPill->GetComponent<engine::RectTransform>() : nullptr;
    const auto* ownRect = GetComponent<engine::RectTransform>();
    const engine::Transform* canvasTransform = transform()->parent();
    if (pillRect == nullptr || ownRect == nullptr || canvasTransform == nullptr) return;
    engine().LayOutUiNow();
    const Rect screen = ownRect->drawnRect;
    if (screen.width <= 0.0f || screen.height <= 0.0f) return;

    std::vector<Rect> clear;
    bool boardInFront = false;
    KeepClear(canvasTransform->gameObject(), gameObject(), screen, clear, boardInFront);
    engine::Camera* camera = engine::Camera::main();
    HexGridManager* board = HexGridManager::Current();
    if (boardInFront && camera != nullptr && board != nullptr && engine().ScreenHeight() > 0) {
        // A tile, in canvas units: the board's cell seen through the camera.
        const float unitsPerPixel = screen.height / static_cast<float>(engine().ScreenHeight());
        std::vector<Hex*> tiles;
        board->gameObject()->GetComponentsInChildren(tiles);
        for (const Hex* tile : tiles) {
            if (!tile->gameObject()->activeInHierarchy()) continue;
            const engine::Vector3 at = tile->transform()->position();
            const engine::Vector3 a = camera->WorldToScreenPoint({at.x - 0.43f, at.y - 0.37f, 0.0f});
            const engine::Vector3 b = camera->WorldToScreenPoint({at.x + 0.43f, at.y + 0.37f, 0.0f});
            clear.push_back({std::min(a.x, b.x) * unitsPerPixel, std::min(a.y, b.y) * unitsPerPixel,
                             std::abs(b.x - a.x) * unitsPerPixel, std::abs(b.y - a.y) * unitsPerPixel});
        }
    }

    const float h = pillRect->sizeDelta.y;
    const float w = pillRect->sizeDelta.x;
    auto covered = [&](float centreY) {
        const Rect r{screen.x + (screen.width - w) * 0.5f, screen.y + centreY - h * 0.5f, w, h};
        float area = 0.0f;
        for (const Rect& c : clear) area += Overlap(r, c);
        return area;
    };
    const float current = pillRect->anchoredPosition.y;
    if (placed_ && covered(current) <= 0.0f) return;
    const float low = kMargin + h * 0.5f;
    const float high = screen.height - kMargin - h * 0.5f;
    // The least covered height, and among those the one nearest its own place.
    float best = std::clamp(kPreferredY, low, high);
    float bestArea = covered(best);
    for (float y = low; y <= high; y += 10.0f) {
        const float area = covered(y);
        if (area < bestArea || (area == bestArea && std::abs(y - kPreferredY) < std::abs(best - kPreferredY))) {
            best = y;
            bestArea = area;
        }
    }
    pillRect->anchoredPosition.y = best;
    placed_ = true;
}

void SaveNotice::Hide() {
    if (engine::GameObject* shownPill = pill.get()) shownPill->SetActive(false);
    placed_ = false;
    showingAnswer_ = false;
}

}  // namespace tazzle
