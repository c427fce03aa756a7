/*
 * Animates one combo text from its creation to its removal. Awake finds the text and schedules the
 * destruction, Start records the position and colour, and Update lifts the text and then lowers
 * its alpha. The object goes when its lifetime ends, not when the fade is complete.
 */
#include "game/scoring/ComboControl.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

namespace tazzle {


// 0 and 1 give "COMBO!", 3 gives "COMBO X3".
std::string ComboControl::ComboText(int comboNumber) {
    return comboNumber < 2 ? "COMBO!" : "COMBO X" + std::to_string(comboNumber);
}

void ComboControl::SetComboNumber(int comboNumber) {
    if (engine::ui::Text* text = comboText.get()) text->text = ComboText(comboNumber);
}

void ComboControl::Awake() {
    comboText = GetComponentInChildren<engine::ui::Text>();
    Invoke("DestroyAnimation", lifetime, [this] { engine().Destroy(gameObject()); });
}

void ComboControl::Start() {
    // ComboMananger places the text after instantiating it, so the start of the climb is read here
    // and not in Awake.
    if (auto* rect = GetComponent<engine::RectTransform>()) startPosition = rect->anchoredPosition;
    if (engine::ui::Text* text = comboText.get()) startColor = text->color;
    transparentColor = startColor.WithAlpha(0.0f);
}

void ComboControl::Update() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (rect == nullptr) return;
    rect->anchoredPosition.y += riseStep;
    // At 2 units a frame the heights 2, 4 and 6 keep full alpha; fading begins at 8.
    if (engine::Vector2::Distance(rect->anchoredPosition, startPosition) <= fadeAfter) return;
    t += engine::Time::deltaTime() * fadeRate;
    float s = engine::Mathf::SmoothStep(engine::Mathf::SmoothStep(t));
    // Only the alpha moves toward the transparent colour: the colour itself is the skin's,
    // which may change while the text is still on screen.
    if (engine::ui::Text* text = comboText.get()) {
        // A start alpha of 0.8 with s at 0.5 gives 0.4.
        text->color = text->color.WithAlpha(startColor.a + (transparentColor.a - startColor.a) * s);
    }
}

}  // namespace tazzle
