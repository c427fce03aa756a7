#include "game/screens/HomeLayoutGroup.h"

#include "game/screens/CameraSizeControl.h"
#include "game/screens/LayoutRules.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void HomeLayoutGroup::OnEnable() {
    bool ads = PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled();
    layout::Padding p = layout::Home(CameraSizeControl::IsIPhoneX(), ads);
    if (engine::ui::VerticalLayoutGroup* group = vlg.get()) {
        group->paddingTop = p.top;
        group->paddingBottom = p.bottom;
    }
    // The padding table leaves the top bar where it is; on a tall-notch screen the status bar
    // would cover it.
    if (engine::RectTransform* bar = topBar.get()) {
        bar->anchoredPosition.y = -CameraSizeControl::StatusBarInCanvasUnits(*this);
    }
}

}  // namespace tazzle
