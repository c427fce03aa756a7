// Tells the player on screen when their saved data is in trouble: a save that failed, a file
// set aside at start, a saved game that could not be read. stderr is invisible to someone who
// started the game from a desktop menu. The same place answers a press that shows nothing else
// on this device: where a shared picture went, or that there is no leaderboard.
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
    static constexpr const char* kNotKeptText = "Your saved data could not be read\nand could not be kept aside";
    static constexpr const char* kSavingDisabledText =
        "Your saved data could not be read,\nso this game will not be saved";

    engine::Ref<engine::GameObject> pill;     // authored: shown while a message is up
    engine::Ref<engine::ui::Text> message;    // authored: inside the pill

    void Update() override;

    // A message answering the player's press: shown at once over an earlier answer (the newest
    // press is the one the player waits on), after a message about their saved data.
    void Post(const std::string& text);
    // Takes an answer off the screen (and out of the queue), as for a picture of the screen.
    void Withdraw();

    // The message on screen now; empty when none is.
    std::string Shown() const;

    // Where the pill goes when nothing is in its way, above the power-up bar (canvas units from
    // the bottom to its middle).
    static constexpr float kPreferredY = 660.0f;
    // Kept from the screen's edges.
    static constexpr float kMargin = 24.0f;
    static const char* TextFor(engine::PrefsNotice notice);

private:
    void Show(const std::string& text, bool answer);
    void Hide();
    // Moves the pill to where it covers the least of what the player reads or presses.
    void Place();

    // Real time, so that a paused game (time scale 0) does not keep the message up for ever.
    double hideAt_ = 0.0;
    bool showingAnswer_ = false;
    bool placed_ = false;
    std::string waitingAnswer_;
};

}  // namespace tazzle
