#include "game/services/SaveNotice.h"

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"

namespace tazzle {

const char* SaveNotice::TextFor(engine::PrefsNotice notice) {
    switch (notice) {
        case engine::PrefsNotice::SavingDisabled:
            return kSavingDisabledText;
        case engine::PrefsNotice::SetAside:
            return kSetAsideText;
        case engine::PrefsNotice::NotKept:
            return kNotKeptText;
        case engine::PrefsNotice::SaveFailed:
            return kSaveFailedText;
        case engine::PrefsNotice::None:
            break;
    }
    return "";
}

// The store hands each problem out once, so a message cut short by a scene reload is not
// repeated by the next scene's notice; one that comes while another shows waits for it. An
// answer waits behind a problem, never the other way round: the saved data matters more.
void SaveNotice::Update() {
    engine::GameObject* shownPill = pill.get();
    if (shownPill == nullptr || message.get() == nullptr) return;
    const double now = engine().time().realtimeSinceStartup;
    if (shownPill->activeSelf() && now >= hideAt_) Hide();
    if (shownPill->activeSelf()) return;
    const engine::PrefsNotice notice = engine::PlayerPrefs::TakeNotice();
    if (notice != engine::PrefsNotice::None) {
        Show(TextFor(notice), false);
    } else if (!waitingAnswer_.empty()) {
        Show(waitingAnswer_, true);
        waitingAnswer_.clear();
    }
}

void SaveNotice::Post(const std::string& text) {
    const engine::GameObject* shownPill = pill.get();
    if (shownPill == nullptr || message.get() == nullptr || text.empty()) return;
    if (!shownPill->activeSelf() || showingAnswer_) {
        Show(text, true);
        waitingAnswer_.clear();
    } else {
        waitingAnswer_ = text;
    }
}

void SaveNotice::Withdraw() {
    waitingAnswer_.clear();
    if (showingAnswer_) Hide();
}

std::string SaveNotice::Shown() const {
    const engine::GameObject* shownPill = pill.get();
    const engine::ui::Text* text = message.get();
    if (shownPill == nullptr || text == nullptr || !shownPill->activeSelf()) return "";
    return text->text;
}

void SaveNotice::Show(const std::string& text, bool answer) {
    engine::GameObject* shownPill = pill.get();
    engine::ui::Text* shownText = message.get();
    if (shownPill == nullptr || shownText == nullptr) return;
    shownText->text = text;
    shownPill->SetActive(true);
    showingAnswer_ = answer;
    hideAt_ = engine().time().realtimeSinceStartup + kShowSeconds;
}

void SaveNotice::Hide() {
    if (engine::GameObject* shownPill = pill.get()) shownPill->SetActive(false);
    showingAnswer_ = false;
}

}  // namespace tazzle
