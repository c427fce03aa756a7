// Class-level flags of the power-ups: they outlive scene reloads.
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"

namespace tazzle {

bool TrashController::TrashForRV = true;
bool HammerController::HammerForRV = true;
bool UndoController::Restored = false;

}  // namespace tazzle
