/*
 * Counts merges and, once there are enough for a combo, creates a ComboControl text, numbers it
 * and places it over the tile. Reset clears both counters, so the next combo needs three merges
 * again. A missing template or canvas affects only the display, not the result.
 */
#include "game/scoring/ComboMananger.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "game/scoring/ComboControl.h"

namespace tazzle {

void ComboMananger::Reset() {
    mergeCount = 0;
    comboNumber = 0;
}

bool ComboMananger::MakeCombo(engine::Vector3 hexPosition) {
    ++mergeCount;
    // Merges 1 and 2 are no combo; the third is combo 1, the fourth combo 2, shown as "COMBO X2".
    if (mergeCount < ComboMergeCount) return false;
    ++comboNumber;
    if (!comboTemplate.Valid()) return true;
    engine::GameObject* text = engine().Instantiate(comboTemplate, transform());
    if (auto* control = text->GetComponent<ComboControl>()) control->SetComboNumber(comboNumber);
    text->transform().localScale = engine::Vector3::one();
    // The user interface lives in canvas units: the tile's screen point, scaled down.
    engine::Camera* camera = engine::Camera::main();
    auto* canvas = GetComponentInParent<engine::Canvas>();
    auto* rect = text->GetComponent<engine::RectTransform>();
    if (camera != nullptr && canvas != nullptr && rect != nullptr) {
        engine::Vector3 screen = camera->WorldToScreenPoint(hexPosition);
        float k = canvas->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight());
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        // The anchors sit in the parent's lower left corner, so 540 pixels at scale 2 become 270.
        rect->anchoredPosition = {screen.x / k, screen.y / k};
    }
    return true;
}

}  // namespace tazzle
