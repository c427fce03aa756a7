/*
 * Sets the camera's size and height from the screen's shape and from whether ads are enabled.
 * Awake records the authored values once, and each Fit starts from them, so repeated resizes do
 * not add up. The static screen tests need no camera and serve other layouts too.
 */
#include "game/screens/CameraSizeControl.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "game/screens/LayoutRules.h"
#include "game/services/PublishingService.h"

namespace tazzle {

namespace {
// With no publishing service, ads count as enabled and the camera keeps its room for them.
bool AdsEnabled() { return PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled(); }
}  // namespace

bool CameraSizeControl::IsLongScreen() {
    engine::Engine& e = engine::Engine::Current();
    // 1920 by 1080 gives 1.78 and is not long; 2436 by 1125 gives 2.17 and is.
    return static_cast<float>(e.ScreenHeight()) / static_cast<float>(e.ScreenWidth()) > 1.8f;
}

bool CameraSizeControl::IsIPhoneX() {
    engine::Engine& e = engine::Engine::Current();
    return e.ScreenWidth() == 1125 && e.ScreenHeight() == 2436;
}

float CameraSizeControl::StatusBarInCanvasUnits(const engine::Component& onCanvas) {
    const float pixels = layout::StatusBar(IsIPhoneX());
    auto* canvas = onCanvas.GetComponentInParent<engine::Canvas>();
    if (pixels <= 0.0f || canvas == nullptr) return 0.0f;
    engine::Engine& e = engine::Engine::Current();
    return pixels / canvas->ScaleFactor(e.ScreenWidth(), e.ScreenHeight());
}

void CameraSizeControl::Awake() {
    if (auto* camera = GetComponent<engine::Camera>()) authoredSize_ = camera->orthographicSize;
    authoredY_ = transform()->localPosition.y;
    Fit();
}

void CameraSizeControl::Fit() {
    auto* camera = GetComponent<engine::Camera>();
    if (camera == nullptr) return;
    camera->orthographicSize = authoredSize_;
    engine::Vector3 p = transform()->localPosition;
    p.y = authoredY_;
    if (IsLongScreen()) {
        camera->orthographicSize = 6.0f;
        p.y = 1.8f;
    }
    if (!AdsEnabled()) {
        // Applied after the long-screen values, so a long screen without ads ends at size 5.6 and
        // height 2.0.
        camera->orthographicSize -= 0.4f;
        p.y += 0.2f;
    }
    transform()->localPosition = p;
}

}  // namespace tazzle
