/*
 * Stateless helpers that write a power-up's price and usability straight into the widgets passed
 * in, skipping null ones.
 */
#include "game/powerups/PowerUpButton.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/UiImage.h"
#include "game/scoring/CoinManager.h"
#include "game/screens/CounterText.h"

namespace tazzle {

void PowerUpButton::ShowPrice(engine::ui::Text* priceText, engine::GameObject* coinBadge,
                              engine::GameObject* videoBadge, int price, bool byVideo) {
    if (priceText != nullptr) priceText->text = CounterText(price, BadgeDigits);
    if (videoBadge != nullptr) videoBadge->SetActive(byVideo);
    if (coinBadge != nullptr) coinBadge->SetActive(!byVideo);
}

// Doubling in long long keeps a large price from overflowing before the clamp. 20 becomes 40, zero
// or a negative price becomes 1, and MaxCoin + 1 stays where it is.
int PowerUpButton::DoubledPrice(int price) {
    return static_cast<int>(std::clamp(2LL * price, 1LL, static_cast<long long>(CoinManager::MaxCoin) + 1));
}

void PowerUpButton::ShowUsable(engine::ui::Button* button, bool usable) {
    if (button == nullptr) return;
    button->interactable = usable;
    // A button without children, or whose first child has no image, still changes interactable but
    // shows no tint.
    engine::Transform* icon = button->transform()->childCount() > 0 ? button->transform()->GetChild(0) : nullptr;
    if (auto* image = icon != nullptr ? icon->gameObject()->GetComponent<engine::ui::Image>() : nullptr) {
        image->color = usable ? engine::Color::white() : button->disabledTint;
    }
}

}  // namespace tazzle
