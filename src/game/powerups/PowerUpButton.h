// What the hammer's and the trash's buttons share: the badge that says how the next use is
// paid, and the look of a button that can or cannot be pressed.
#pragma once

#include "engine/Engine.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"

namespace tazzle {

class PowerUpButton {
public:
    // The price in its coin badge, or the video badge instead when a video would pay.
    static void ShowPrice(engine::ui::Text* priceText, engine::GameObject* coinBadge, engine::GameObject* videoBadge,
                          int price, bool byVideo);
    // Whether the button takes presses; its icon (the first child's image) greys out when not.
    static void ShowUsable(engine::ui::Button* button, bool usable);
    // The price after one more use: twice this one, up to a price no balance reaches, so that
    // neither long play nor a price read from storage can run past what an int holds.
    static int DoubledPrice(int price);
};

}  // namespace tazzle
