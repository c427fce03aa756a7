// The undo power-up: every release of a piece records the board and that piece, in memory and
// in the preference store; an undo puts the recorded board back and gives the piece back,
// sliding in from above, and is blocked until the next drop. Undos come from a stock of charges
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
    // The record was read back from the store in this run of the app.
    static bool Restored;

    struct HexGroupStore {
        std::string gameObjectName;
        std::vector<int> numbers;
    };

    // Authored.
    engine::Ref<HexGridManager> hexGridManager;
    engine::Template hexagon;
    engine::Ref<engine::ui::Text> number;
    engine::Ref<engine::GameObject> video;
    engine::Ref<engine::ui::Image> undoIcon;
    engine::Ref<engine::GameObject> hexBtnBg;
    engine::Ref<engine::ui::Button> undoButton;

    std::array<std::array<int, HexGridManager::row>, HexGridManager::column> savedHexGrid{};
    HexGroupStore savedNextHexGroup;

    static int UndoQty();
    // Adds charges to the stock, which never passes what an int holds, whatever storage held.
    static void Credit(int charges);
    static bool UndoUsed();
    static void UndoUsed(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnApplicationPause(bool paused) override;
    void Update() override;

    // Records the board and the piece at the moment of a launch, before anything lands.
    void UpdateHexGrid(const HexGridManager::Grid& hexGrid, engine::GameObject* nextHexGroup);
    void Refresh();
    void UndoClick();

private:
    void RestoreSavedHexGrid();
    void Disable();
    void ShowStock();
    void Undo();
    engine::Sequence MoveFirstPosition();
    void SetAlpha(float alpha);

    static constexpr double NetworkCheckSeconds = 1.0;
    double networkCheckedAt_ = 0.0;
    bool networkChecked_ = false;
    bool networkReachable_ = false;
};

}  // namespace tazzle
