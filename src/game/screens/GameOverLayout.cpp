#include "game/screens/GameOverLayout.h"

#include "game/screens/CameraSizeControl.h"
#include "game/screens/LayoutRules.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void GameOverLayout::OnEnable() {
    bool ads = PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled();
    if (engine::RectTransform* bar = bottomButtons.get()) {
        bar->anchoredPosition.y = layout::GameOverBar(ads, CameraSizeControl::IsIPhoneX());
    }
}

}  // namespace tazzle
