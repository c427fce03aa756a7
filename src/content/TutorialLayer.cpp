#include "content/TutorialLayer.h"

#include "content/Animations.h"
#include "content/UiKit.h"
#include "content/art/ArtAtlas.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "game/tutorial/TipController.h"

namespace content {

using engine::Color;
using engine::GameObject;

namespace {

// The fingertip's height above the hand's centre.
constexpr float kTipOffset = art_size::kHandHeight * 0.5f - 8.0f;

}  // namespace

void BuildTutorialLayer(engine::Engine& e, GameObject* canvas) {
    GameObject* hud = canvas->transform().Find("HudPanel")->gameObject();
    // Centred on the waiting piece by the controller; takes no presses.
    GameObject* layer = ui::Box(e, &hud->transform(), "TipLayer", {0.5f, 0.5f}, {0.0f, 0.0f}, {10.0f, 10.0f});
    auto* group = layer->AddComponent<engine::ui::CanvasGroup>();
    group->blocksRaycasts = false;
    auto* tips = layer->AddComponent<tazzle::TipController>();

    GameObject* text = ui::Box(e, &layer->transform(), "HintText", {0.5f, 0.5f}, {0.0f, -250.0f}, {900.0f, 80.0f});
    auto* hint = ui::AddText(text, "", 52.0f, tazzle::TextTypes::GameplayText);
    hint->raycastTarget = false;
    hint->shrinkToFit = true;  // the merge stage's line is the longest
    text->AddComponent<engine::ui::CanvasGroup>()->alpha = 0.0f;
    tips->hintText = hint;

    // The fingertip on the piece, the hand below and a little to the right of it.
    GameObject* thumb = ui::Box(e, &layer->transform(), "Thumb", {0.5f, 0.5f}, {18.0f, -kTipOffset},
                                {art_size::kHandWidth, art_size::kHandHeight});
    ui::AddImage(thumb, tazzle::ImageType::TutorialHand)->raycastTarget = false;
    thumb->AddComponent<engine::ui::CanvasGroup>()->alpha = 0.0f;
    thumb->SetActive(false);
    tips->thumb = thumb;

    auto* animator = layer->AddComponent<engine::Animator>();
    animator->controller = TipThumbController(kTipOffset);
    tips->animator = animator;
    tips->rotateArrowAnimation = e.Find("Rotator");
}

}  // namespace content
