// The daily bonus popup: collect the day's bonus, double it with a video, or close it.
#pragma once

#include "engine/Component.h"
#include "engine/UiButton.h"

namespace tazzle {

class CoinManager;
class PanelManager;
class DailyDate;

class DailyBonusManager : public engine::Component {
public:
    static constexpr int DefaultCoinBonus = 25;
    static constexpr int DefaultUndoBonus = 2;
    static constexpr const char* PrefsUndo = "undo";

    engine::Ref<CoinManager> coinManager;            // authored
    engine::Ref<engine::ui::Button> doubleRVButton;  // authored
    engine::Ref<engine::GameObject> coinBonus;       // authored
    engine::Ref<engine::GameObject> undoBonus;       // authored
    PanelManager* panelManager = nullptr;
    DailyDate* dailyDate = nullptr;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnClickCollectButton();
    void OnClickDoubleButton();
    void OnClickCloseButton();
    // The double is pressable exactly while a video is ready.
    void UpdateRvButton();

private:
    void Close();
    void CollectCoin(int coin);
    void CollectUndo(int undo);
    static bool IsUndoBonus();

    int videoWatch_ = 0;
};

}  // namespace tazzle
