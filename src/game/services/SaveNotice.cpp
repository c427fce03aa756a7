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
        case engine::PrefsNotice::SaveFailed:
            return kSaveFailedText;
        case engine::PrefsNotice::None:
            break;
    }
    return "";
}

// The store hands each problem out once, so a message cut short by a scene reload is not
// repeated by the next scene's notice; one that comes while another shows waits for it.
void SaveNotice::Update() {
    engine::GameObject* shownPill = pill.get();
    engine::ui::Text* text = message.get();
    if (shownPill == nullptr || text == nullptr) return;
    const double now = engine().time().realtimeSinceStartup;
    if (shownPill->activeSelf() && now >= hideAt_) Hide();
    if (shownPill->activeSelf()) return;
    const engine::PrefsNotice notice = engine::PlayerPrefs::TakeNotice();
    if (notice == engine::PrefsNotice::None) return;
    text->text = TextFor(notice);
    shownPill->SetActive(true);
    hideAt_ = now + kShowSeconds;
}

std::string SaveNotice::Shown() const {
    const engine::GameObject* shownPill = pill.get();
    const engine::ui::Text* text = message.get();
    if (shownPill == nullptr || text == nullptr || !shownPill->activeSelf()) return "";
    return text->text;
}

void SaveNotice::Hide() {
    if (engine::GameObject* shownPill = pill.get()) shownPill->SetActive(false);
}

}  // namespace tazzle
