/*
 * Reads the pointer once a frame while the game is in play and turns a press, hold and release
 * into a position or an action for the piece. A press close enough opens a grab that starts out as
 * a tap; the hold frames withdraw the tap once the pointer strays, so the release only has to look
 * at isRotate. While dragging, the piece's reach and the board's columns are measured to limit
 * where it may go. The motion after a release is left to HexGroup, and the control switches itself
 * off after a launch.
 */
#include "game/pieces/HexGroupControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/ShadowsController.h"

namespace tazzle {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

void HexGroupControl::Awake() {
    hexGroup = GetComponent<HexGroup>();
    if (GameObject* board = engine().Find("HexGridManager")) hexGridManager = board->GetComponent<HexGridManager>();
}

Vector2 HexGroupControl::PointerWorld() const {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return {};
    return camera->ScreenToWorldPoint(engine::Input::mousePosition()).xy();
}

void HexGroupControl::Update() {
    if (GameManager::Instance == nullptr || !GameManager::Instance->IsPlay()) return;
    HexGroup* group = hexGroup.get();
    if (group == nullptr) return;
    ShadowsController* shadows = shadowsController.get();

    // A press during a slide is dropped, and since holding and releasing both need isGrabed, that
    // same touch cannot pick the piece up later.
    if (engine::Input::GetMouseButtonDown(0) &&
        (group->Action() == HexGroup::Actions::None || group->Action() == HexGroup::Actions::Rotate)) {
        touchPosition = touchStartPosition = PointerWorld();
        Vector2 rest = group->DefaultPos().xy();
        if (Vector2::Distance(rest, touchPosition) <= grabRadius) {
            spaceY = GetSpaceY();
            isGrabed = true;
            isRotate = true;
        }
    } else if (engine::Input::GetMouseButtonUp(0) && isGrabed) {
        if (shadows != nullptr) shadows->DisableShadows();
        isGrabed = false;
        group->CurrentPos(transform()->position());
        // Launch() stands last in the drag's test, so the board is asked only when the cells are
        // valid and the piece is above targetY. If any part fails, the piece goes home.
        if (isRotate) {
            Rotate();
        } else if (HexGridManager* board = hexGridManager.get();
                   board != nullptr && group->IsValidNearestHexGridPosByGroup() && transform()->position().y > targetY &&
                   board->Launch(*group, group->GetNearestTargetPos())) {
            group->TargetPos(group->GetNearestTargetPos());
            group->Action(HexGroup::Actions::ToTarget);
            SetEnabled(false);
            board->UpdateBackHexGrid(board->hexGrid, gameObject());
        } else {
            group->Action(HexGroup::Actions::ToDefault);
        }
    } else if (engine::Input::GetMouseButton(0) && isGrabed) {
        touchPosition = PointerWorld();
        isPull = std::abs(touchPosition.x - touchTargetX) < 1.4f && touchPosition.y < touchTargetY;
        // spaceY lifts the piece above the finger and touchDistY takes that lift away, 0.1 a frame
        // inside the pull zone, given back at 0.2 outside. With spaceY at 1.4 the piece comes down
        // in about 14 frames and is up again in about 7.
        touchDistY = std::clamp(touchDistY + (isPull ? 0.1f : -0.2f), 0.0f, spaceY);
        // Once cleared, isRotate stays false for the rest of the grab, so a finger that returns to
        // its start keeps dragging instead of turning the piece.
        if (Vector2::Distance(touchStartPosition, touchPosition) > tapSlop) {
            group->ChangeSortingOrder(1);
            isRotate = false;
        } else if (isRotate) {
            return;
        }
        // Measured every frame because the tiles may still be turning. The clamp below needs minX
        // no greater than maxX, which holds while the tiles span at most rightmostColumnX.
        minX = GetMinX();
        maxX = GetMaxX();
        maxY = GetMaxY();
        transform()->SetPosition(
            {std::clamp(touchPosition.x, minX, maxX), std::min(touchPosition.y + spaceY - touchDistY, maxY), 0.0f});
        if (shadows != nullptr) {
            if (group->IsValidNearestHexGridPosByGroup() && transform()->position().y > targetY) {
                shadows->PlaceShadows();
            } else {
                shadows->DisableShadows();
            }
        }
    }
}

void HexGroupControl::Rotate() {
    HexGroup* group = hexGroup.get();
    if (group == nullptr) return;
    transform()->SetPosition(group->DefaultPos());
    group->CurrentRotation(transform()->localRotation);
    std::vector<Hex*> tiles = group->Tiles();
    Quaternion firstTile = tiles.empty() ? Quaternion{} : tiles[0]->transform()->localRotation;
    group->ChildCurrentRotation(firstTile);
    const Quaternion clockwise = Quaternion::Euler(0.0f, 0.0f, -60.0f);
    const Quaternion back = Quaternion::Euler(0.0f, 0.0f, 60.0f);
    // A tap during a turn builds on the old target, not on the angle reached, so the piece still
    // ends on a multiple of 60. Tapped at -20 on the way from 0 to -60, it goes on from -20 to
    // -120. The tiles get the opposite turn, which keeps them upright.
    if (group->Action() == HexGroup::Actions::Rotate) {
        group->TargetRotation(group->TargetRotation() * clockwise);
        group->ChildTargetRotation(group->ChildTargetRotation() * back);
    } else {
        group->TargetRotation(transform()->localRotation * clockwise);
        group->ChildTargetRotation(firstTile * back);
    }
    group->Action(HexGroup::Actions::Rotate);
    group->Turned();
    if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(rotateSound);
}

// The reach from the container down to its lowest tile, plus 1: a tile 0.4 below gives 1.4.
float HexGroupControl::GetSpaceY() const {
    HexGroup* group = hexGroup.get();
    if (group == nullptr || !group->hexs) return 1.0f;
    Vector3 c = group->hexs->transform().position();
    float lowest = c.y;
    for (Hex* hex : group->Tiles()) lowest = std::min(lowest, hex->transform()->position().y);
    return std::abs(c.y - lowest) + 1.0f;
}

// The leftmost tile's reach is itself the limit, because column 0 lies at x = 0.
float HexGroupControl::GetMinX() const {
    HexGroup* group = hexGroup.get();
    if (group == nullptr || !group->hexs) return 0.0f;
    Vector3 c = group->hexs->transform().position();
    float lowest = c.x;
    for (Hex* hex : group->Tiles()) lowest = std::min(lowest, hex->transform()->position().x);
    return std::abs(c.x - lowest);
}

// A rightward reach of 0.64 gives 3.85038 - 0.64 = 3.21038.
float HexGroupControl::GetMaxX() const {
    HexGroup* group = hexGroup.get();
    if (group == nullptr || !group->hexs) return rightmostColumnX;
    Vector3 c = group->hexs->transform().position();
    float highest = c.x;
    for (Hex* hex : group->Tiles()) highest = std::max(highest, hex->transform()->position().x);
    return rightmostColumnX - std::abs(highest - c.x);
}

float HexGroupControl::GetMaxY() const {
    HexGroup* group = hexGroup.get();
    HexGridManager* board = hexGridManager.get();
    if (group == nullptr || board == nullptr || !group->hexs) return maxHexY;
    float a = 0.0f;
    float b = 15.0f;
    std::vector<int> seen;
    float containerY = group->hexs->transform().position().y;
    for (const auto& ref : group->orderedChildren) {
        Hex* hex = ref.get();
        if (hex == nullptr) continue;
        Vector3 p = hex->transform()->position();
        int k = engine::Mathf::RoundToInt(p.x / HexGridManager::xStep);
        // The first tile of a column in orderedChildren stands for that column, so the list's
        // order matters here.
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
        seen.push_back(k);
        // An empty column offers its top cell, 15 if even and 14 if odd. Otherwise the lowest tile
        // sets it: a column uses every other row, so a tile in row 9 leaves row 7 beneath it.
        int j = (k & 1) ^ 15;
        for (int r = 0; r < HexGridManager::row; ++r) {
            if (board->GetHex(k, r) != nullptr) {
                j = r - 2;
                break;
            }
        }
        float o = containerY - p.y;
        if (a + b > o + static_cast<float>(j)) {
            a = o;
            b = static_cast<float>(j);
        }
    }
    // Row b lies 15 - b half steps below row 15, and a shifts from tile to container: b = 7 gives
    // 8 half steps. With no tiles, the starting 0 and 15 give maxHexY.
    return a + (16.0f - b - 1.0f) * (-HexGridManager::yStepHalf) + maxHexY;
}

}  // namespace tazzle
