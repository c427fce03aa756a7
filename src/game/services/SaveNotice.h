// Tells the player on screen when their saved data is in trouble: a save that failed, a file
// set aside at start, a saved game that could not be read. stderr is invisible to someone who
// started the game from a desktop menu.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Prefs.h"
#include "engine/UiText.h"

namespace tazzle {

class SaveNotice : public engine::Component {
public:
    // Long enough to read twice, short enough not to sit over the board for long.
    static constexpr double kShowSeconds = 4.0;
    static constexpr const char* kSaveFailedText = "Could not save your game";
    static constexpr const char* kSetAsideText = "Your saved data could not be read\nand was set aside";
    static constexpr const char* kSavingDisabledText =
        "Your saved data could not be read,\nso this game will not be saved";

    engine::Ref<engine::GameObject> pill;     // authored: shown while a message is up
    engine::Ref<engine::ui::Text> message;    // authored: inside the pill

    void Update() override;

    // The message on screen now; empty when none is.
    std::string Shown() const;
    static const char* TextFor(engine::PrefsNotice notice);

private:
    void Hide();

    // Real time, so that a paused game (time scale 0) does not keep the message up for ever.
    double hideAt_ = 0.0;
};

}  // namespace tazzle
