/*
 * Runs one opening of the popup as a round: OnEnable resets the pages and pauses the game,
 * ClickRVideo asks for the video, and its callback pays through SucceedSurpriseBoxOpen. From there
 * ClickGet hands the card to its controller, or closes directly when there is none. ClickClose
 * ends the round and gives the game back the state kept in found_. Two flags carry the round:
 * isSuccessVideo stops a second payment and tells ClickClose that the box was emptied, while
 * closing_ lets the close run once until the next OnEnable.
 */
#include "game/rewards/SurpriseBoxPanel.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/PrizeCardController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/scoring/CoinManager.h"
#include "game/screens/InternetChecker.h"
#include "game/services/AdManager.h"

namespace tazzle {

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->SetActive(shown);
}

// The amount goes into the card's first child; a card without children, or whose first child has
// no text, is left as it is.
void SetAmount(const engine::Ref<GameObject>& card, int amount) {
    GameObject* c = card.get();
    if (c == nullptr || c->childCount() == 0) return;
    if (auto* text = c->child(0)->GetComponent<engine::ui::Text>()) text->text = std::to_string(amount);
}

}  // namespace

void SurpriseBoxPanel::Start() {
    isSuccessVideo = false;
    if (engine::RectTransform* card = prizeCardRect.get()) card->anchoredPosition = firstPosition;
}

// The card pops out as the other popups' do; the game plays again at once.
engine::Sequence SurpriseBoxPanel::PlayClose() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Close");
    // The object stays active for a tenth of a second so that the Close animation can be seen;
    // ClickClose does not wait for it.
    co_await engine::RealSeconds(0.1);
    gameObject()->SetActive(false);
}

void SurpriseBoxPanel::OnEnable() {
    closing_ = false;
    Show(winAPrizePanel, true);
    Show(prizePanel, false);
    if (engine::RectTransform* card = prizeCardRect.get()) {
        card->anchoredPosition = firstPosition;
        card->transform()->localScale = {1.0f, 1.0f, 1.0f};
    }
    // Only the parents of the two cards are switched on here; which card shows is settled once the
    // prize is drawn.
    for (const auto* card : {&cardCoin, &cardUndo}) {
        if (GameObject* c = card->get(); c != nullptr && c->transform().parent() != nullptr) {
            c->transform().parent()->gameObject()->SetActive(true);
        }
    }
    if (GameManager::Instance != nullptr) found_ = GameManager::Instance->PauseForPopup();
    // The watch calls back into this object through a plain pointer, so OnDisable has to end it.
    // The direct call after it sets the button for this opening without waiting for the watch to
    // report.
    videoWatch_ = AdManager::WatchRewardReady([this] { UpdateRvButton(); });
    UpdateRvButton();
}

void SurpriseBoxPanel::OnDisable() { AdManager::StopWatching(videoWatch_); }

void SurpriseBoxPanel::UpdateRvButton() {
    if (engine::ui::Button* button = rVideoButton.get()) button->interactable = AdManager::RewardReady();
}

void SurpriseBoxPanel::ClickRVideo() {
    if (InternetChecker::WarnedOffline()) return;
    engine::ui::Button* button = rVideoButton.get();
    // The button is switched off before the load test, so a second tap cannot ask for another
    // video. It comes back on below when no video is loaded, and otherwise through UpdateRvButton
    // in the callback.
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    // The callback may run after the popup has been destroyed, so it holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<SurpriseBoxPanel> self = this;
    AdManager::Instance->ShowReward([self](bool success) {
        SurpriseBoxPanel* me = self.get();
        if (me == nullptr) return;
        me->UpdateRvButton();
        // A video that ends after the popup was closed pays nothing: the box would stay full and
        // could be opened again.
        if (success && me->gameObject()->activeInHierarchy() && !me->isSuccessVideo) {
            me->SucceedSurpriseBoxOpen();
            me->isSuccessVideo = true;
        } else if (!success) {
            me->isSuccessVideo = false;
        }
    });
}

void SurpriseBoxPanel::SucceedSurpriseBoxOpen() {
    Show(boxOpenedWithCard, true);
    Show(boxOpened, false);
    if (engine::ui::Image* card = prizeCard.get()) card->SetEnabled(false);
    Show(winAPrizePanel, false);
    Show(prizePanel, true);

    // The prize is drawn and paid, and the box emptied, in one change of the game, stored at once:
    // a video watched is paid for good, and a box opened stays opened.
    HexGridManager* board = HexGridManager::Current();
    if (board == nullptr) return;
    const model::Prize prize = model::OpenBox(board->Model());
    board->RecordMove(model::Move::MakeBox());
    board->Commit();
    PlayerPrefs::Save();
    // Both amounts are written, but only the card that coinWon selects is shown.
    SetAmount(cardCoin, prize.coins);
    SetAmount(cardUndo, prize.undo);
    Show(cardCoin, prize.coinWon);
    Show(cardUndo, !prize.coinWon);
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
}

void SurpriseBoxPanel::ClickGet() {
    if (engine::ui::Button* get = getButton.get()) {
        // The button's own state is the guard against a second tap, which would start the flight
        // again. ClickClose makes it pressable for the next opening.
        if (!get->interactable) return;
        get->interactable = false;
    }
    Show(boxOpenedWithCard, false);
    Show(boxOpened, true);
    if (engine::ui::Image* card = prizeCard.get()) card->SetEnabled(true);
    if (PrizeCardController* flight = prizeCardController.get()) {
        flight->MoveToNextPosition();
    } else {
        ClickClose();
    }
}

void SurpriseBoxPanel::ClosePopUp() {
    if (engine::ui::Image* card = prizeCard.get()) {
        // The card moves up to the popup's parent before the close, because as a child of the
        // popup it would vanish when PlayClose deactivates it.
        if (engine::Transform* parent = transform()->parent()) card->transform()->SetParent(parent, false);
    }
    ClickClose();
}

void SurpriseBoxPanel::ClickClose() {
    // Several paths lead here, among them the back key and ClosePopUp; the first one wins, so the
    // game is resumed once per opening.
    if (closing_ || !gameObject()->activeSelf()) return;
    closing_ = true;
    if (engine::ui::Button* get = getButton.get()) get->interactable = true;
    StartSequence(PlayClose());
    // The flag is read before it is cleared below: only a paid round restarts the filling, from
    // the current score, and clearing it lets the next opening pay again.
    if (isSuccessVideo) {
        if (SurpriseBoxController* box = surpriseBoxController.get()) box->SucceedSurpriseBox(GameManager::CurrentScore());
        // Closed on the prize page, with no card flying to them: the counters show the prize now.
        PrizeCardController* flight = prizeCardController.get();
        if (flight != nullptr && !flight->Flying()) flight->RefreshCounters();
    }
    isSuccessVideo = false;
    // A game that ended behind the popup stays over.
    if (GameManager::Instance != nullptr) GameManager::Instance->ResumeAfterPopup(found_);
}

void SurpriseBoxPanel::Update() {
    if (!closing_ && engine::Input::GetKeyDown(engine::KeyCode::Escape)) ClickClose();
}

}  // namespace tazzle
