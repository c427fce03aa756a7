/*
 * Changes only the height on each enable, leaving x and z as they were, and counts ads as on when
 * there is no publishing service.
 */
#include "game/screens/RotatorLayout.h"

#include "engine/Engine.h"
#include "game/screens/CameraSizeControl.h"
#include "game/services/PublishingService.h"

namespace tazzle {

float RotatorLayout::VerticalPosition(bool adsEnabled, bool iPhoneX, bool longScreen) {
    // The iPhoneX test comes before longScreen. Without ads, both together give -1.9 and
    // longScreen alone gives -1.8.
    if (adsEnabled) return iPhoneX ? -1.7f : longScreen ? -2.0f : -1.59f;
    return iPhoneX ? -1.9f : longScreen ? -1.8f : -1.59f;
}

void RotatorLayout::OnEnable() {
    engine::Vector3 p = transform()->position();
    p.y = VerticalPosition(PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled(), CameraSizeControl::IsIPhoneX(), CameraSizeControl::IsLongScreen());
    transform()->SetPosition(p);
}

}  // namespace tazzle
