// The undo power-up: every release of a piece has the game record the moment before it; an
// undo puts that moment back (the board, the piece sliding in from above, the score and the
// coins of the drop) and is blocked until the next drop. Undos come from a stock of charges
// (the daily bonus and the surprise box fill it); with none left, a video pays for one.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Sequence.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"

namespace tazzle {

class UndoController : public engine::Component {
public:
    static constexpr const char* PrefsSavedHexGrid = "SavedHexGrid";
    static constexpr const char* PrefsSavedHexGroup = "SavedHexGroup";
    static constexpr const char* PrefsUndoUsed = "UndoUsed";
    static constexpr const char* PrefsUndoQty = "undo";

    // Authored.
    engine::Ref<HexGridManager> hexGridManager;
    engine::Template hexagon;
    engine::Ref<engine::ui::Text> number;
    engine::Ref<engine::GameObject> video;
    engine::Ref<engine::ui::Image> undoIcon;
    engine::Ref<engine::GameObject> hexBtnBg;
    engine::Ref<engine::ui::Button> undoButton;

    // The stock of charges and whether the last drop was taken back, as the game keeps them.
    static int UndoQty();
    // Adds charges to the stock, which never passes what an int holds, and stores the game.
    static void Credit(int charges);
    static bool UndoUsed();

    void OnEnable() override;
    void OnApplicationPause(bool paused) override;
    void Update() override;

    // A launch: the game has recorded the moment before it, so the button can offer it.
    void UpdateHexGrid(const HexGridManager::Grid& hexGrid, engine::GameObject* nextHexGroup);
    void Refresh();
    void UndoClick();

private:
    void Disable();
    void ShowStock();
    void Undo(bool byVideo);
    engine::Sequence MoveFirstPosition();
    void SetAlpha(float alpha);

    static constexpr double NetworkCheckSeconds = 1.0;
    double networkCheckedAt_ = 0.0;
    bool networkChecked_ = false;
    bool networkReachable_ = false;
};

}  // namespace tazzle
