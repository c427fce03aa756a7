#include "game/screens/HomeLayoutGroup.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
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
    auto* canvas = GetComponentInParent<engine::Canvas>();
    if (engine::RectTransform* bar = topBar.get(); bar != nullptr && canvas != nullptr) {
        float k = canvas->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight());
        bar->anchoredPosition.y = -layout::StatusBar(CameraSizeControl::IsIPhoneX()) / k;
    }
}

}  // namespace tazzle
