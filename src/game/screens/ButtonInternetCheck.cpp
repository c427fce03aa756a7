/*
 * Samples the network status when enabled and on pause changes, not continuously in between.
 */
#include "game/screens/ButtonInternetCheck.h"

#include "engine/UiButton.h"
#include "game/screens/InternetChecker.h"

namespace tazzle {

void ButtonInternetCheck::Check() {
    if (auto* button = GetComponent<engine::ui::Button>()) button->interactable = InternetChecker::Status();
}

}  // namespace tazzle
