/*
 * Carries a piece of tiles through its states: waiting on its spot, turning, sliding back, or
 * sliding to a launch position and rising into the board. Update runs one step of the current
 * action per frame; ToTarget leads to Up, and Up ends in Land, which writes the tiles into the
 * board's grid and switches the piece off. Turning and sliding share the progress value t, which
 * has to be back at 0 when either begins. The placement queries read orderedChildren, highest tile
 * first, so that list must match where the tiles stand.
 */
#include "game/pieces/HexGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroupControl.h"
#include "game/pieces/ShadowsController.h"

namespace tazzle {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

void HexGroup::Start() {
    if (GameObject* board = engine().Find("HexGridManager")) {
        hexGridManager = board->GetComponent<HexGridManager>();
        if (GameObject* spot = hexGridManager ? hexGridManager->rotator.get() : nullptr) {
            defaultPos = spot->transform().position();
        }
    }
    if (GameObject* connections = engine().Find("ConnectionManager")) {
        connectionManager = connections->GetComponent<ConnectionManager>();
    }
    OrderChildrenByY();
}

void HexGroup::OnScreenResized() {
    // A piece dealt in the frame before has not started yet: it stands where it was dealt, on
    // the old spot, and moves with it as a waiting piece does.
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) {
        GameObject* boardObject = engine().Find("HexGridManager");
        board = boardObject != nullptr ? boardObject->GetComponent<HexGridManager>() : nullptr;
        defaultPos = transform()->position();
    }
    const GameObject* spot = board != nullptr ? board->rotator.get() : nullptr;
    // A piece bound for the board no longer heads for defaultPos. A landed one still has the
    // action Up, so it stays put as well.
    if (spot == nullptr || action == Actions::Up || action == Actions::ToTarget) return;
    const Vector3 to = spot->transform().position();
    // Waiting, or turning, on the spot: moved with it. Held by a finger: left there, to come
    // back to the new spot. Sliding back: it ends on the new spot.
    const Vector3 at = transform()->position();
    if (Vector3::Distance(at, defaultPos) < 1e-4f) transform()->SetPosition(to);
    // UpdateSlide is handed defaultPos anew each frame, so a slide back bends to the new spot
    // midway: at t = 0.5 the piece jumps by half the spot's move.
    defaultPos = to;
}

std::vector<Hex*> HexGroup::Tiles() const {
    std::vector<Hex*> tiles;
    GameObject* container = hexs.get();
    if (container == nullptr) return tiles;
    for (int i = 0; i < container->childCount(); ++i) {
        if (Hex* hex = container->child(i)->GetComponent<Hex>()) tiles.push_back(hex);
    }
    return tiles;
}

// Insertion sort by height, highest first. The >= keeps tiles of equal height in container order:
// heights 2, 5, 2 become 5, then the first 2, then the last.
void HexGroup::OrderChildrenByY() {
    orderedChildren.clear();
    for (Hex* hex : Tiles()) {
        float y = hex->transform()->position().y;
        auto at = orderedChildren.begin();
        while (at != orderedChildren.end() && (*at)->transform()->position().y >= y) ++at;
        orderedChildren.insert(at, hex);
    }
}

void HexGroup::ChangeSortingOrder(int orderNumber) {
    for (Hex* hex : Tiles()) {
        GameObject* visual = hex->gameObject()->child(0);
        if (visual == nullptr) continue;
        if (auto* sprite = visual->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = orderNumber;
    }
}

// Column and row of a cell have opposite parity, as rows count half steps. When rounding gives
// equal parity, the row moves one towards the side q lies on: in column 2, q = 4.3 rounds to 4 and
// becomes 5, while q = 3.8 also rounds to 4 but becomes 3.
HexGridPos HexGroup::GetNearestHexGridPosition(Vector2 v) {
    int x = engine::Mathf::RoundToInt(v.x / HexGridManager::xStep);
    float q = v.y / HexGridManager::yStepHalf;
    int y = engine::Mathf::RoundToInt(q);
    if ((x % 2 == 0) == (y % 2 == 0)) y = q > static_cast<float>(y) ? y + 1 : y - 1;
    return HexGridPos(x, y);
}

// How many half steps the whole piece must be lifted for its lowest tile to reach the lowest row
// of its column. With a lowest row of -3 and a minimum of 1 the lift is 4; at or above the minimum
// it is 0.
int HexGroup::GetDistY() const {
    if (orderedChildren.empty() || !orderedChildren.back()) return 0;
    HexGridPos lowest = GetNearestHexGridPosition(orderedChildren.back()->transform()->position().xy());
    int m = GetMinYByX(std::abs(lowest.x));
    return lowest.y < m ? m - lowest.y : 0;
}

Vector3 HexGroup::GetNearestTargetPos() const {
    std::vector<Hex*> tiles = Tiles();
    if (tiles.empty()) return transform()->position();
    HexGridPos first = GetNearestHexGridPosition(tiles[0]->transform()->position().xy());
    first.y += GetDistY();
    return {static_cast<float>(first.x) * HexGridManager::xStep, static_cast<float>(first.y) * HexGridManager::yStepHalf,
            0.0f};
}

// Tests each tile's cell after the lift from GetDistY. A cell held by the piece's own tile does
// not block, which is why the containers are compared.
bool HexGroup::IsValidNearestHexGridPosByGroup() const {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return false;
    int d = GetDistY();
    GameObject* container = hexs.get();
    for (auto it = orderedChildren.rbegin(); it != orderedChildren.rend(); ++it) {
        Hex* hex = it->get();
        if (hex == nullptr) return false;
        HexGridPos cell = GetNearestHexGridPosition(hex->transform()->position().xy());
        if (cell.x < 0 || cell.x >= HexGridManager::column) return false;
        cell.y += d;
        Hex* there = board->GetHex(cell.x, cell.y);
        if (there != nullptr && there->gameObject()->parentObject() != container) return false;
    }
    return true;
}

void HexGroup::UpdateHexGridPosition() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    GameObject* container = hexs.get();
    // Old entries go before new ones are written; otherwise a tile that moved would stay listed in
    // two cells.
    for (int x = 0; x < HexGridManager::column; ++x) {
        for (int y = 0; y < HexGridManager::row; ++y) {
            Hex* there = board->GetHex(x, y);
            if (there != nullptr && there->gameObject()->parentObject() == container) {
                board->hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)].reset();
            }
        }
    }
    for (Hex* hex : Tiles()) {
        HexGridPos cell = HexGridManager::GetHexGridPosition(hex->transform()->position());
        Vector2 p = HexGridManager::GetPosition(cell);
        hex->transform()->SetPosition({p.x, p.y, 0.0f});
        if (HexGridManager::InsideHexGrid(cell)) {
            board->hexGrid[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)] = hex;
        }
    }
}

void HexGroup::Update() {
    switch (action) {
        case Actions::None:
            break;
        case Actions::Rotate:
            UpdateRotate();
            break;
        case Actions::ToDefault:
            UpdateSlide(defaultPos);
            break;
        case Actions::ToTarget:
            UpdateSlide(targetPos);
            break;
        case Actions::Up:
            UpdateUp();
            break;
    }
}

void HexGroup::UpdateRotate() {
    t += engine::Time::deltaTime() * rotateRate;
    transform()->localRotation = Quaternion::Slerp(currentRotation, targetRotation, t);
    if (GameObject* container = hexs.get()) {
        Quaternion child = Quaternion::Slerp(childCurrentRotation, childTargetRotation, t);
        for (int i = 0; i < container->childCount(); ++i) container->child(i)->transform().localRotation = child;
    }
    if (t >= 1.0f) {
        // A turn changes which tile is lowest, and GetDistY takes the last entry as the lowest.
        OrderChildrenByY();
        action = Actions::None;
    }
}

void HexGroup::UpdateSlide(Vector3 to) {
    // Advances by a fixed step per call, not by elapsed time, so a slide lasts a number of frames.
    t += slideStep;
    transform()->SetPosition(Vector3::Lerp(currentPos, to, t));
    if (t < 1.0f) return;
    if (action == Actions::ToDefault) {
        action = Actions::None;
        return;
    }
    // At the launch position: every tile learns the cell the rules decided for it at the release.
    std::vector<Hex*> tiles = Tiles();
    // landing_ is matched by index to the container's order, not to orderedChildren, so the
    // children must not be reordered between release and launch.
    for (size_t i = 0; i < tiles.size() && i < landing_.size(); ++i) {
        const Vector2 p = HexGridManager::GetPosition(landing_[i]);
        tiles[i]->targetPos = {p.x, p.y, 0.0f};
    }
    action = Actions::Up;
    if (ConnectionManager* connections = connectionManager.get()) connections->RemoveNextHexGroupConnection(gameObject());
}

void HexGroup::UpdateUp() {
    size_t arrived = 0;
    float step = riseSpeed * engine::Time::deltaTime();
    for (const auto& ref : orderedChildren) {
        Hex* hex = ref.get();
        if (hex == nullptr) continue;
        Vector3 p = hex->transform()->position();
        p.y += step;
        // Arrivals are counted afresh each frame: with a target of 3.0 and a step of 0.1, a tile
        // at 2.95 reaches 3.05 and is set to 3.0, and the next frame overshoots, is set back and
        // counts again.
        if (p.y > hex->targetPos.y) {
            p = hex->targetPos;
            ++arrived;
        }
        hex->transform()->SetPosition(p);
    }
    if (arrived >= orderedChildren.size()) Land();
}

void HexGroup::Land() {
    // The cells are filled first so that StartDeleteHexs finds the landed tiles in the grid.
    UpdateHexGridPosition();
    if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
    ChangeSortingOrder(0);
    if (HexGridManager* board = hexGridManager.get()) board->StartDeleteHexs();
    // The action stays Up, and another UpdateUp would count the tiles as arrived and land them
    // again.
    SetEnabled(false);
    if (auto* control = GetComponent<HexGroupControl>()) {
        control->SetEnabled(false);
        if (ShadowsController* preview = control->shadowsController.get()) engine().Destroy(preview->gameObject());
    }
}

}  // namespace tazzle
