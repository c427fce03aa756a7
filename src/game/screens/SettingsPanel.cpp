/*
 * Keeps the game-services button's picture up to date and closes the popup on the back key. Awake
 * subscribes to three login events of PublishingService and OnDestroy takes the subscriptions
 * back. Those events and each OnEnable all lead to UpdateGpgsButtonState.
 */
#include "game/screens/SettingsPanel.h"

#include "engine/Input.h"
#include "game/game/GameManager.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "game/services/PublishingService.h"
#include "game/services/SocialManager.h"

namespace tazzle {

void SettingsPanel::Awake() {
    // With no service at this moment nothing is subscribed and the ids stay 0.
    if (PublishingService* p = PublishingService::Instance) {
        ids_[0] = p->OnGameServicesLoginSucceeded.Subscribe([this] { UpdateGpgsButtonState(); });
        ids_[1] = p->OnGameServicesLoginFailed.Subscribe([this] { UpdateGpgsButtonState(); });
        ids_[2] = p->OnGameServicesLogout.Subscribe([this] { UpdateGpgsButtonState(); });
    }
}

// The service outlives the scene and the handlers capture this, so one left behind would call into
// a destroyed panel. Each id must go back to the event that gave it.
void SettingsPanel::OnDestroy() {
    if (PublishingService* p = PublishingService::Instance) {
        p->OnGameServicesLoginSucceeded.Unsubscribe(ids_[0]);
        p->OnGameServicesLoginFailed.Unsubscribe(ids_[1]);
        p->OnGameServicesLogout.Unsubscribe(ids_[2]);
    }
}

void SettingsPanel::OnEnable() {
    if (engine::ui::Image* image = GpgsButton.get()) image->gameObject()->SetActive(true);
    UpdateGpgsButtonState();
}

// Login, failed login and logout all set the same sprite; without an authored one the button keeps
// what it has.
void SettingsPanel::UpdateGpgsButtonState() {
    if (engine::ui::Image* image = GpgsButton.get(); image != nullptr && SignOutImage != nullptr) {
        image->sprite = SignOutImage;
    }
}

// No game services stand behind the button here: the player is told so, rather than shown
// nothing at all.
void SettingsPanel::OnClickGPGSButton() {
    if (GameManager::Instance != nullptr && GameManager::Instance->SocialMngr() != nullptr) {
        GameManager::Instance->SocialMngr()->GameServices();
    }
}

void SettingsPanel::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && GameManager::Instance != nullptr) {
        GameManager::Instance->PanelMngr()->CloseSettingsPanel();
    }
}

}  // namespace tazzle
