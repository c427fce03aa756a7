#include "engine/UiButton.h"

namespace engine::ui {

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // A handler may add listeners (or hide this button); walk a copy.
    auto handlers = onClick;
    for (auto& handler : handlers) handler();
}

}  // namespace engine::ui
