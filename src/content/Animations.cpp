/*
 * Describes animation as data: keyframed tracks are grouped into clips, clips become the states of
 * a controller, and named triggers move it from state to state. The four functions without
 * parameters build their controller on the first call and give the same const object to every
 * caller. The two with a parameter build a new one per call, since the value is written into the
 * keys. A track finds its target by child path, the empty path being the animated object itself,
 * so child and trigger names here must match those used by the scene and the game code.
 */
#include "content/Animations.h"

#include "game/tutorial/TipController.h"

#include <vector>

namespace content {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::AnimProperty;
using engine::AnimTrack;

std::shared_ptr<const AnimatorController> BombBlastController() {
    // The lambda runs once, on the first call. Later callers share the result, so nothing that
    // belongs to one playing object may be kept in it.
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Blast";
        clip->length = 0.5f;
        clip->tracks = {
            AnimTrack{"", AnimProperty::LocalScale, {{0.0f, 0.5f}, {0.12f, 0.62f}, {0.3f, 0.35f}}},
            AnimTrack{"", AnimProperty::Alpha, {{0.0f, 1.0f}, {0.1f, 1.0f}, {0.28f, 0.0f}}},
            AnimTrack{"Flash", AnimProperty::LocalScale, {{0.0f, 0.3f}, {0.12f, 1.1f}, {0.35f, 1.5f}}},
            AnimTrack{"Flash", AnimProperty::Alpha, {{0.0f, 0.0f}, {0.05f, 1.0f}, {0.35f, 0.0f}}},
            AnimTrack{"Flash", AnimProperty::RotationZ, {{0.0f, 0.0f}, {0.35f, 40.0f}}},
            AnimTrack{"Ring", AnimProperty::LocalScale, {{0.0f, 0.2f}, {0.4f, 1.9f}}},
            AnimTrack{"Ring", AnimProperty::Alpha, {{0.0f, 0.9f}, {0.4f, 0.0f}}},
        };
        auto c = std::make_shared<AnimatorController>();
        // A single state with no transitions: once the blast has played there is no other state to
        // go to.
        c->states = {{"Blast", clip, 1.0f}};
        return c;
    }();
    return controller;
}

std::shared_ptr<const AnimatorController> PopupController() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto open = std::make_shared<AnimationClip>();
        open->name = "Open";
        open->length = 0.22f;
        // The card overshoots to 1.05 and settles at 1. It is opaque by 0.1 s, so the overshoot at
        // 0.15 s is seen in full.
        open->tracks = {
            AnimTrack{"Card", AnimProperty::LocalScale, {{0.0f, 0.7f}, {0.15f, 1.05f}, {0.22f, 1.0f}}},
            AnimTrack{"Card", AnimProperty::Alpha, {{0.0f, 0.0f}, {0.1f, 1.0f}}},
        };
        auto close = std::make_shared<AnimationClip>();
        close->name = "Close";
        // Tied to the panel manager's 0.1 s delay before hiding: a longer clip would be cut off
        // before the card had faded.
        close->length = 0.1f;
        close->tracks = {
            AnimTrack{"Card", AnimProperty::LocalScale, {{0.0f, 1.0f}, {0.1f, 0.75f}}},
            AnimTrack{"Card", AnimProperty::Alpha, {{0.0f, 1.0f}, {0.1f, 0.0f}}},
        };
        auto c = std::make_shared<AnimatorController>();
        c->states = {{"Open", open, 1.0f}, {"Close", close, 1.0f}};
        c->entryState = "Open";
        // The source is not "Open", so a popup can be closed before its opening has finished.
        c->transitions = {{"Any", "Close", {{engine::AnimCondition::Kind::Trigger, "Close"}}, false}};
        return c;
    }();
    return controller;
}

std::shared_ptr<const AnimatorController> HammerButtonController() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto still = std::make_shared<AnimationClip>();
        still->name = "Normal";
        // One key is enough to put the scale back to 1, wherever in the pulse the button was when
        // disarmed.
        still->tracks = {AnimTrack{"", AnimProperty::LocalScale, {{0.0f, 1.0f}}}};
        auto armed = std::make_shared<AnimationClip>();
        armed->name = "Enabled";
        armed->length = 0.8f;
        armed->loop = true;
        // The first and last keys are equal, so the loop comes round without a jump; the peak of
        // 1.12 falls halfway.
        armed->tracks = {AnimTrack{"", AnimProperty::LocalScale, {{0.0f, 1.0f}, {0.4f, 1.12f}, {0.8f, 1.0f}}}};
        auto c = std::make_shared<AnimatorController>();
        c->states = {{"Normal", still, 1.0f}, {"Enabled", armed, 1.0f}};
        c->entryState = "Normal";
        c->transitions = {{"Any", "Enabled", {{engine::AnimCondition::Kind::Trigger, "HammerEnable"}}, false},
                          {"Any", "Normal", {{engine::AnimCondition::Kind::Trigger, "HammerNormal"}}, false}};
        return c;
    }();
    return controller;
}

std::shared_ptr<const AnimatorController> HammerHitController() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto hidden = std::make_shared<AnimationClip>();
        hidden->name = "Hidden";
        hidden->tracks = {AnimTrack{"", AnimProperty::Alpha, {{0.0f, 0.0f}}}};
        // Raised, a quick swing onto the tile as the half second ends, a moment on it, gone.
        auto hit = std::make_shared<AnimationClip>();
        hit->name = "Hit";
        hit->length = 0.9f;
        // The hammer tilts back to 35 degrees by 0.3 s, then swings 65 degrees in 0.2 s to -30 and
        // rebounds to -22. The alpha ends at 0, the value "Hidden" holds, so the change of state
        // does not show.
        hit->tracks = {
            AnimTrack{"", AnimProperty::Alpha, {{0.0f, 0.0f}, {0.08f, 1.0f}, {0.7f, 1.0f}, {0.9f, 0.0f}}},
            AnimTrack{"", AnimProperty::RotationZ, {{0.0f, 0.0f}, {0.3f, 35.0f}, {0.5f, -30.0f}, {0.6f, -22.0f}}},
            AnimTrack{"", AnimProperty::LocalScale, {{0.0f, 0.8f}, {0.3f, 1.1f}, {0.5f, 1.0f}}},
        };
        auto c = std::make_shared<AnimatorController>();
        c->states = {{"Hidden", hidden, 1.0f}, {"Hit", hit, 1.0f}};
        c->entryState = "Hidden";
        // "Hit" waits for its trigger. The way back has no condition and is the one transition
        // with its last flag set, so the game needs no second trigger to hide the hammer.
        c->transitions = {{"Any", "Hit", {{engine::AnimCondition::Kind::Trigger, "Hit"}}, false},
                          {"Hit", "Hidden", {}, true}};
        return c;
    }();
    return controller;
}

// One per scale; the game uses one.
std::shared_ptr<const AnimatorController> SurpriseBoxShakeController(float scale) {
    // Not static like the controllers above: a stored one would keep the first caller's scale for
    // everyone. This clip keys the same three properties as the shake, so stopping in mid-wobble
    // still brings back the size and both angles.
    auto still = std::make_shared<AnimationClip>();
    still->name = "Stop";
    still->tracks = {AnimTrack{"", AnimProperty::LocalScale, {{0.0f, scale}}},
                     AnimTrack{"Base", AnimProperty::RotationZ, {{0.0f, 0.0f}}},
                     AnimTrack{"Mask/Lit", AnimProperty::RotationZ, {{0.0f, 0.0f}}}};
    // Four quick turns that die away, a swell with them, and a rest before the next.
    const std::vector<engine::Keyframe> wobble = {{0.0f, 0.0f},   {0.08f, 12.0f}, {0.16f, -10.0f}, {0.24f, 8.0f},
                                                  {0.32f, -5.0f}, {0.40f, 2.0f},  {0.46f, 0.0f},   {1.3f, 0.0f}};
    auto shake = std::make_shared<AnimationClip>();
    shake->name = "Shake";
    shake->length = 1.3f;
    shake->loop = true;
    // The swell is relative to the scale: at 0.5 it peaks at 0.56. Both pictures take the same
    // wobble and so turn as one. All tracks are back at their starting values by 0.46 s and hold
    // them to 1.3 s, which gives the rest and a seamless loop.
    shake->tracks = {
        AnimTrack{"", AnimProperty::LocalScale, {{0.0f, scale}, {0.12f, scale * 1.12f}, {0.46f, scale}, {1.3f, scale}}},
        AnimTrack{"Base", AnimProperty::RotationZ, wobble},
        AnimTrack{"Mask/Lit", AnimProperty::RotationZ, wobble},
    };
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Stop", still, 1.0f}, {"Shake", shake, 1.0f}};
    c->entryState = "Stop";
    c->transitions = {{"Any", "Shake", {{engine::AnimCondition::Kind::Trigger, "Shake"}}, false},
                      {"Any", "Stop", {{engine::AnimCondition::Kind::Trigger, "Stop"}}, false}};
    return c;
}

std::shared_ptr<const AnimatorController> TipThumbController(float tipOffset) {
    // The hand is placed by its centre, so it goes down by the offset to bring the fingertip to 0.
    // With an offset of 60, rest is -60 and the drag ends at 400.
    const float rest = -tipOffset;  // the fingertip on the piece
    auto stopped = std::make_shared<AnimationClip>();
    stopped->name = "Stopped";
    // Each of the five states keys the alpha of both the hand and the text, so none depends on
    // what the state before it left visible.
    stopped->tracks = {AnimTrack{"Thumb", AnimProperty::Alpha, {{0.0f, 0.0f}}},
                       AnimTrack{"HintText", AnimProperty::Alpha, {{0.0f, 0.0f}}}};
    // In, a press, up into the board with the piece, a moment there, out; and again.
    auto drag = std::make_shared<AnimationClip>();
    drag->name = "TipThumbDrag";
    drag->length = 2.2f;
    drag->loop = true;
    // The order tells the story: the press is complete at 0.4 s, the move runs from 0.45 to 1.35
    // s, and the release starts at 1.4 s. The hand is invisible from 1.8 s to the end at 2.2 s,
    // which hides its jump back to the start.
    drag->tracks = {
        AnimTrack{"Thumb", AnimProperty::Alpha, {{0.0f, 0.0f}, {0.2f, 1.0f}, {1.5f, 1.0f}, {1.8f, 0.0f}}},
        AnimTrack{"Thumb", AnimProperty::LocalScale,
                  {{0.0f, 1.15f}, {0.2f, 1.15f}, {0.4f, 0.95f}, {1.4f, 0.95f}, {1.7f, 1.15f}}},
        AnimTrack{"Thumb", AnimProperty::AnchoredY, {{0.0f, rest}, {0.45f, rest}, {1.35f, rest + 460.0f}}},
        AnimTrack{"HintText", AnimProperty::Alpha, {{0.0f, 1.0f}}},
    };
    // Over the piece, a quick press and release, a rest.
    auto tap = std::make_shared<AnimationClip>();
    tap->name = "TipThumb";
    tap->length = 1.2f;
    tap->loop = true;
    // The hand hovers 30 units below rest and touches the piece at 0.25 s, when it is also
    // smallest. With rest at -60 it goes from -90 to -60 and back.
    tap->tracks = {
        AnimTrack{"Thumb", AnimProperty::Alpha, {{0.0f, 1.0f}}},
        AnimTrack{"Thumb", AnimProperty::AnchoredY, {{0.0f, rest - 30.0f}, {0.25f, rest}, {0.45f, rest - 30.0f}}},
        AnimTrack{"Thumb", AnimProperty::LocalScale, {{0.0f, 1.15f}, {0.25f, 0.9f}, {0.45f, 1.15f}}},
        AnimTrack{"HintText", AnimProperty::Alpha, {{0.0f, 1.0f}}},
    };
    // The merge stage's line alone, come in gently; and gone the same way when the tutorial ends.
    auto merge = std::make_shared<AnimationClip>();
    merge->name = "TipMerge";
    merge->length = 0.4f;
    merge->tracks = {AnimTrack{"Thumb", AnimProperty::Alpha, {{0.0f, 0.0f}}},
                     AnimTrack{"HintText", AnimProperty::Alpha, {{0.0f, 0.0f}, {0.4f, 1.0f}}}};
    auto done = std::make_shared<AnimationClip>();
    done->name = "TipDone";
    // Length and last key use the same constant from the tip controller, so the fade fills the
    // clip exactly whatever its value.
    done->length = tazzle::TipController::endFadeSeconds;
    done->tracks = {AnimTrack{"Thumb", AnimProperty::Alpha, {{0.0f, 0.0f}}},
                    AnimTrack{"HintText", AnimProperty::Alpha, {{0.0f, 1.0f}, {tazzle::TipController::endFadeSeconds, 0.0f}}}};
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Stopped", stopped, 1.0f},
                 {"TipThumbDrag", drag, 1.0f},
                 {"TipThumb", tap, 1.0f},
                 {"TipMerge", merge, 1.0f},
                 {"TipDone", done, 1.0f}};
    c->entryState = "Stopped";
    // Conditions name triggers, not states, and the two differ for "TipThumb" and "Stopped";
    // renaming one does not rename the other.
    c->transitions = {{"Any", "TipThumbDrag", {{engine::AnimCondition::Kind::Trigger, "TipThumbDrag"}}, false},
                      {"Any", "TipThumb", {{engine::AnimCondition::Kind::Trigger, "TipThumbTap"}}, false},
                      {"Any", "TipMerge", {{engine::AnimCondition::Kind::Trigger, "TipMerge"}}, false},
                      {"Any", "TipDone", {{engine::AnimCondition::Kind::Trigger, "TipDone"}}, false},
                      {"Any", "Stopped", {{engine::AnimCondition::Kind::Trigger, "Stop"}}, false}};
    return c;
}

}  // namespace content
