/*
 * Asks the platform about the network afresh on each call; WarnedOffline returns true when offline
 * even if there is no panel manager to show the warning.
 */
#include "game/screens/InternetChecker.h"

#include "engine/Engine.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"

namespace tazzle {

bool InternetChecker::Status() { return engine::Engine::Current().platform().IsInternetReachable(); }

bool InternetChecker::WarnedOffline() {
    if (Status()) return false;
    if (GameManager::Instance != nullptr && GameManager::Instance->PanelMngr() != nullptr) {
        GameManager::Instance->PanelMngr()->ShowWarningPanel(WarningTypes::NoInternet);
    }
    return true;
}

}  // namespace tazzle
