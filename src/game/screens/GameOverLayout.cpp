/*
 * Sets the bar's height on enabling and the card's rect when GameOverManager calls Place, both
 * from the same BarHeight.
 */
#include "game/screens/GameOverLayout.h"

#include "game/screens/CameraSizeControl.h"
#include "game/screens/LayoutRules.h"
#include "game/services/PublishingService.h"

namespace tazzle {

namespace {
float BarHeight() {
    bool ads = PublishingService::Instance == nullptr || PublishingService::Instance->AreAdsEnabled();
    return layout::GameOverBar(ads, CameraSizeControl::IsIPhoneX());
}
}  // namespace

void GameOverLayout::OnEnable() {
    if (engine::RectTransform* bar = bottomButtons.get()) bar->anchoredPosition.y = BarHeight();
}

void GameOverLayout::Place(bool finalState) {
    engine::RectTransform* c = card.get();
    if (c == nullptr) return;
    if (finalState) {
        c->anchorMin = c->anchorMax = {0.5f, 0.0f};
        c->pivot = {0.5f, 0.0f};
        // The pivot is the card's bottom edge, so a bar at 300 puts that edge at 160.
        c->anchoredPosition = {0.0f, BarHeight() - finalBelowBar};
        c->sizeDelta = {cardWidth, finalHeight};
        return;
    }
    const float top = offerTopMargin + CameraSizeControl::StatusBarInCanvasUnits(*this);
    c->anchorMin = {0.5f, 0.0f};
    c->anchorMax = {0.5f, 1.0f};
    c->pivot = {0.5f, 0.5f};
    c->anchoredPosition = {0.0f, (offerBottomMargin - top) * 0.5f};
    // The anchors span the parent's height, so sizeDelta is what is taken off it. With no status
    // bar, top is 160: the card is 360 shorter than its parent and its centre 20 above the middle,
    // leaving 160 above and 200 below.
    c->sizeDelta = {cardWidth, -(top + offerBottomMargin)};
}

}  // namespace tazzle
