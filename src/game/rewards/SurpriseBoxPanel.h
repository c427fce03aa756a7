// The popup of a full surprise box: it pauses the game and offers to open the box for a rewarded
// video; the prize, a card of coins or of undo charges drawn at random, is credited as soon as the
// video pays, and the get button sends its card flying to where it went. It is not one of the panel
// manager's popups: the back key closes it here, and only it.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Sequence.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "game/game/GameManager.h"

namespace tazzle {

class PrizeCardController;
class SurpriseBoxController;

class SurpriseBoxPanel : public engine::Component {
public:
    static constexpr int MinUndoPrize = 1, MaxUndoPrize = 5;
    static constexpr int CoinPrizeStep = 20;  // coins come as 1 to 5 of these

    // Authored.
    engine::Ref<engine::ui::Button> rVideoButton;
    engine::Ref<SurpriseBoxController> surpriseBoxController;
    engine::Ref<engine::GameObject> prizePanel;
    engine::Ref<engine::GameObject> winAPrizePanel;
    engine::Ref<engine::GameObject> cardCoin;  // its first child is the text with the amount
    engine::Ref<engine::GameObject> cardUndo;
    engine::Ref<engine::GameObject> boxOpened;
    engine::Ref<engine::GameObject> boxOpenedWithCard;
    engine::Ref<engine::ui::Image> prizeCard;
    engine::Ref<PrizeCardController> prizeCardController;
    engine::Ref<engine::ui::Button> getButton;
    engine::Ref<engine::RectTransform> prizeCardRect;

    bool isSuccessVideo = false;
    engine::Vector2 firstPosition{0.0f, 65.0f};

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void ClickRVideo();
    void ClickGet();
    void ClickClose();
    // Closes the popup while the card flies on over the screen.
    void ClosePopUp();
    // The open button is pressable exactly while a video is ready.
    void UpdateRvButton();

private:
    void SucceedSurpriseBoxOpen();
    engine::Sequence PlayClose();

    int videoWatch_ = 0;

    bool closing_ = false;
    // What the game was doing when the popup opened: only a game it paused is set playing again.
    GameManager::States found_ = GameManager::States::Play;
};

}  // namespace tazzle
