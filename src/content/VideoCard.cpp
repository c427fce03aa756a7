/*
 * Builds the rewarded video popup under the canvas and connects it to the component that drives
 * it. The root carries that component, and the view beneath it holds the dim, the pop animator and
 * the card. During the build the component receives the view, the countdown digits and the supply
 * line. The view is left switched off at the end, so nothing shows until it is activated.
 */
#include "content/VideoCard.h"

#include <string>

#include "content/Animations.h"
#include "content/UiKit.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "game/services/RewardedVideoCard.h"

namespace content {

using engine::Color;
using engine::GameObject;
using tazzle::ImageType;
using tazzle::TextTypes;

namespace {

constexpr engine::Vector2 kTop{0.5f, 1.0f};
constexpr engine::Vector2 kCenter{0.5f, 0.5f};
constexpr engine::Vector2 kBottom{0.5f, 0.0f};
// Darker than a popup's dim: the game behind is paused, and a video stands in front of it.
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.72f};

}  // namespace

// A popup's card (the same panel, ribbon and pop), with the video icon, the countdown in the
// digits of the revive's, and a line on how many more videos today brings.
void BuildVideoCard(engine::Engine& e, GameObject* canvas) {
    GameObject* root = ui::Fill(e, &canvas->transform(), "RewardedVideo");
    auto* player = root->AddComponent<tazzle::RewardedVideoCard>();

    // A child of its own, so that hiding the popup leaves the root, and the component on it,
    // active.
    GameObject* view = ui::Fill(e, &root->transform(), "VideoCard");
    ui::AddImage(view, "", kDim);
    auto* animator = view->AddComponent<engine::Animator>();
    animator->controller = PopupController();
    // Scaled time would freeze the pop while the game is paused with a time scale of zero.
    animator->useUnscaledTime = true;
    player->view = view;

    GameObject* card = ui::Box(e, &view->transform(), "Card", kCenter, {0.0f, 0.0f}, {900.0f, 1000.0f});
    card->AddComponent<engine::ui::CanvasGroup>();
    ui::AddImage(card, ImageType::Panel);
    GameObject* ribbon = ui::Box(e, &card->transform(), "Ribbon", kTop, {0.0f, 10.0f}, {820.0f, 170.0f});
    ui::AddImage(ribbon, ImageType::Ribbon)->raycastTarget = false;
    GameObject* title = ui::Box(e, &ribbon->transform(), "Title", kCenter, {0.0f, 8.0f}, {560.0f, 140.0f});
    ui::AddText(title, "VIDEO", 78.0f, TextTypes::ButtonText)->shrinkToFit = true;

    GameObject* badge = ui::Box(e, &card->transform(), "VideoIcon", kTop, {0.0f, -250.0f}, {150.0f, 150.0f});
    ui::AddImage(badge, "ui_badge", ImageType::PowerUpQtyBg)->raycastTarget = false;
    GameObject* icon = ui::Box(e, &badge->transform(), "Icon", kCenter, {0.0f, 0.0f}, {94.0f, 94.0f});
    ui::AddImage(icon, "ui_icon_video", ImageType::PowerUpQtyIcon)->raycastTarget = false;

    GameObject* line = ui::Box(e, &card->transform(), "VideoText", kTop, {0.0f, -390.0f}, {800.0f, 90.0f});
    ui::AddText(line, "Your reward comes in", 58.0f, TextTypes::PanelText)->shrinkToFit = true;
    // The bound is inclusive because zero has a digit too: a VideoSeconds of 3 would make four
    // objects, 0 to 3, so `numbers` needs VideoSeconds + 1 slots.
    for (int i = 0; i <= tazzle::RewardedVideoCard::VideoSeconds; ++i) {
        // The digits share one spot and all start hidden; two active together would overlap.
        GameObject* digit = ui::Box(e, &card->transform(), "VideoDigit" + std::to_string(i), kTop, {0.0f, -600.0f},
                                    {220.0f, 280.0f});
        // Relies on the digit entries of ImageType following Number0 in order, without gaps: i = 2
        // picks the second entry after it.
        ui::AddImage(digit, static_cast<ImageType>(static_cast<int>(ImageType::Number0) + i))->raycastTarget = false;
        digit->SetActive(false);
        player->numbers[static_cast<size_t>(i)] = digit;
    }
    GameObject* supply = ui::Box(e, &card->transform(), "VideoSupply", kBottom, {0.0f, 110.0f}, {800.0f, 80.0f});
    engine::ui::Text* supplyText = ui::AddText(supply, "", 48.0f, TextTypes::PanelText);
    supplyText->shrinkToFit = true;
    player->supplyText = supplyText;
    view->SetActive(false);
}

}  // namespace content
