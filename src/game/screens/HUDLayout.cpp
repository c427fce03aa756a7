/*
 * Looks up one row of the placement table and moves only the vertical anchors that row fills in,
 * so a bar without a value keeps its height.
 */
#include "game/screens/HUDLayout.h"

#include "game/screens/CameraSizeControl.h"
#include "game/screens/LayoutRules.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void HUDLayout::OnEnable() {
    // With no publishing service the layout counts ads as on.
    bool ads = PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled();
    layout::HudPlacement p = layout::Hud(ads, CameraSizeControl::IsIPhoneX(), CameraSizeControl::IsLongScreen());
    if (engine::RectTransform* h = header.get(); h != nullptr && p.header) h->anchoredPosition.y = *p.header;
    if (engine::RectTransform* f = footer.get(); f != nullptr && p.footer) f->anchoredPosition.y = *p.footer;
}

}  // namespace tazzle
