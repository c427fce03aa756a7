/*
 * Looks up the header and footer heights for the ads flag and screen shape on each enable or
 * resize, and writes them to the bars.
 */
#include "game/screens/HUDLayout.h"

#include "game/screens/CameraSizeControl.h"
#include "game/screens/LayoutRules.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void HUDLayout::OnEnable() {
    bool ads = PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled();
    layout::HudPlacement p = layout::Hud(ads, CameraSizeControl::IsIPhoneX(), CameraSizeControl::IsLongScreen());
    auto place = [](engine::RectTransform* bar, std::optional<float> y, std::optional<float>& authored) {
        if (bar == nullptr) return;
        if (y) {
            // Saved once, before the first overwrite: a later save would take a table value for
            // the authored one.
            if (!authored) authored = bar->anchoredPosition.y;
            bar->anchoredPosition.y = *y;
        } else if (authored) {
            bar->anchoredPosition.y = *authored;
        }
    };
    place(header.get(), p.header, authoredHeader_);
    place(footer.get(), p.footer, authoredFooter_);
}

}  // namespace tazzle
