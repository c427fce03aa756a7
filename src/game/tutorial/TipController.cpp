#include "game/tutorial/TipController.h"

#include "engine/PlayerPrefs.h"

namespace tazzle {

const std::string TipController::KeyTipStatus = "TipStatus";

bool TipController::IsTip1Completed() { return engine::PlayerPrefs::GetInt(KeyTipStatus, 0) > 0; }
bool TipController::IsTip2Completed() { return engine::PlayerPrefs::GetInt(KeyTipStatus, 0) > 1; }
bool TipController::IsTipCompleted() { return engine::PlayerPrefs::GetInt(KeyTipStatus, 0) > 2; }
void TipController::ResetTip() { engine::PlayerPrefs::SetInt(KeyTipStatus, 0); }

}  // namespace tazzle
