// The trash power-up: throws the waiting piece away, shrinking into the trash button, for a new
// piece that fits the board, one or two of its tiles numbered to merge where it would land. Its
// price doubles after every use in a game; short of coins, one throw a game can be paid by a
// video, and after that the coin shop opens.
#pragma once

#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "game/board/HexGridPos.h"

namespace tazzle {

class CoinManager;
class HexGridManager;
class PanelManager;

class TrashController : public engine::Component {
public:
    static constexpr const char* PrefsTrashPrice = "TrashPrice";
    static constexpr int DefaultPrice = 20;
    // The throw ends once the piece is this close to the button.
    static constexpr float ArriveDistance = 0.04f;

    // Authored.
    engine::Ref<engine::ui::Image> bgHexImage;  // hidden while the throw plays
    engine::Ref<engine::ui::Image> capImage;
    engine::Ref<engine::ui::Text> priceText;
    engine::Template trashAnimTemplate;  // the throw's flourish over the button
    engine::Ref<engine::GameObject> coinPrice;
    engine::Ref<engine::GameObject> rvPrice;
    engine::Ref<CoinManager> coinManager;
    // Found when created.
    engine::Ref<engine::ui::Button> trashButton;
    engine::Ref<HexGridManager> hexGridManager;
    engine::Ref<PanelManager> panelManager;

    engine::Ref<engine::GameObject> trashAnim;
    engine::Vector2 trashPosition;
    engine::Vector2 targetScale{0.05f, 0.05f};

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    void TrashClick();
    void Refresh();
    // The price of the next throw, as the game keeps it, and whether its one video is unused.
    int Price() const;
    bool TrashForRV() const;
    bool Throwing() const { return throwing_; }

    // Where the replacement would land and what it would carry: the tiles around the cell
    // below the lowest tile of `column` (in-grid cells holding plain numbers), and the number
    // they offer to a merge, or -1.
    static HexGridPos GetHexPlacePos(const HexGridManager& board, int column);
    static std::vector<HexGridPos> GetNearestHexs(const HexGridManager& board, int row, int column);
    static int GetMatchNumber(const HexGridManager& board, const std::vector<HexGridPos>& nearestHexs);

private:
    void StartThrow(bool byVideo);
    engine::Sequence MoveToTrash(float waitTime);
    void Trashed();
    void Spawn();
    void DestroyAnimation();
    void RefreshTrashPosition();

    bool throwing_ = false;
};

}  // namespace tazzle
