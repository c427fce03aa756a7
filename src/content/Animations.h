// The animation controllers of the scene: the bomb's blast and the popups' opening and closing.
#pragma once

#include <memory>

#include "engine/Animator.h"

namespace content {

// Played once when the bomb visual's animator is switched on: the bomb swells and fades while
// a flash and a shock ring burst out of it (children "Flash" and "Ring").
std::shared_ptr<const engine::AnimatorController> BombBlastController();

// A popup pops in when shown; the trigger "Close" plays it out (the panel manager hides it
// 0.1 s later). Works on the popup's "Card" child and its own colour (the dim background).
std::shared_ptr<const engine::AnimatorController> PopupController();
// The hammer's button: a slow pulse while armed ("HammerEnable"), still again on "HammerNormal".
std::shared_ptr<const engine::AnimatorController> HammerButtonController();
// The hammer over the struck tile: hidden until "Hit", then a swing down onto the tile and a fade.
std::shared_ptr<const engine::AnimatorController> HammerHitController();
// The surprise box in the header, drawn at `scale`: still on "Stop"; on "Shake" a wobble of
// its pictures ("Base" and "Mask/Lit") and a small swell, now and again.
std::shared_ptr<const engine::AnimatorController> SurpriseBoxShakeController(float scale);
// The tutorial's hand ("Thumb", its fingertip `tipOffset` above its centre) on the hint layer:
// hidden in "Stopped" (trigger "Stop"); "TipThumbDrag" presses the piece and carries it up into
// the board, again and again; "TipThumbTap" (state "TipThumb") taps it.
std::shared_ptr<const engine::AnimatorController> TipThumbController(float tipOffset);

}  // namespace content
