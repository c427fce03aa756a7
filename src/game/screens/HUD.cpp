/*
 * Turns header taps and the back key into calls on the game and skin singletons, with no state of
 * its own; a tap does nothing while its singleton is absent.
 */
#include "game/screens/HUD.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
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

void HUD::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    GameManager* game = GameManager::Instance;
    if (game == nullptr || !game->IsPlay()) return;
    PanelManager* panels = game->PanelMngr();
    if (panels == nullptr || panels->IsAnyPopupShown() || panels->IsGameOverPanelShown()) return;
    // The pause popup may run its own Update in this same frame with the key still down; its frame
    // check ignores that press.
    game->Pause(true);
}

}  // namespace tazzle
