#include "game/screens/HUD.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/skins/SkinManager.h"

namespace tazzle {

void HUD::OnClickCoinButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->ShowShopPanel();
}

void HUD::OnClickChangeSkinButton() {
    if (SkinManager::Instance != nullptr) SkinManager::Instance->ChangeSkin();
}

void HUD::OnClickPauseButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->Pause(true);
}

}  // namespace tazzle
