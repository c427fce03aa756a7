// The piece: three to five tiles held together, waiting on the resting spot below the board.
// It turns, slides to its launch position, and lets its tiles rise into the board, where it
// hands them over to the grid.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "game/board/HexGridPos.h"

namespace tazzle {

class Hex;
class HexGridManager;
class ConnectionManager;

class HexGroup : public engine::Component {
public:
    enum class Actions { None = 0, Rotate = 1, Up = 2, ToDefault = 3, ToTarget = 4 };

    static constexpr float rotateRate = 20.0f;  // a turn lasts 0.05 s of scaled time
    static constexpr float slideStep = 0.1f;    // per frame: a slide takes exactly 10 frames
    static constexpr float riseSpeed = 30.0f;   // world units per second

    engine::Ref<engine::GameObject> hexs;  // authored: the tile container
    engine::Ref<ConnectionManager> connectionManager;
    engine::Ref<HexGridManager> hexGridManager;
    std::vector<engine::Ref<Hex>> orderedChildren;

    const engine::Vector3& DefaultPos() const { return defaultPos; }
    void DefaultPos(engine::Vector3 v) { defaultPos = v; }
    const engine::Vector3& CurrentPos() const { return currentPos; }
    void CurrentPos(engine::Vector3 v) { currentPos = v; }
    const engine::Vector3& TargetPos() const { return targetPos; }
    void TargetPos(engine::Vector3 v) { targetPos = v; }
    engine::Quaternion CurrentRotation() const { return currentRotation; }
    void CurrentRotation(engine::Quaternion q) { currentRotation = q; }
    engine::Quaternion TargetRotation() const { return targetRotation; }
    void TargetRotation(engine::Quaternion q) { targetRotation = q; }
    engine::Quaternion ChildCurrentRotation() const { return childCurrentRotation; }
    void ChildCurrentRotation(engine::Quaternion q) { childCurrentRotation = q; }
    engine::Quaternion ChildTargetRotation() const { return childTargetRotation; }
    void ChildTargetRotation(engine::Quaternion q) { childTargetRotation = q; }
    float T() const { return t; }
    void T(float value) { t = value; }
    Actions Action() const { return action; }
    // Setting an action starts it from the beginning.
    void Action(Actions value) {
        action = value;
        t = 0.0f;
    }

    void Start() override;
    void Update() override;
    // The resting spot moved with the screen's shape: a piece waiting there moves with it.
    void OnScreenResized() override;

    // Where the rules have each tile come to rest, in tile order, once the piece is launched.
    void Landing(std::vector<HexGridPos> cells) { landing_ = std::move(cells); }
    // The turns of 60 degrees clockwise asked of the piece since it was dealt, the one still
    // playing included: what a release mid-turn means.
    int Turns() const { return turns_; }
    void Turned() { turns_ = (turns_ + 1) % 6; }

    // The tiles, in child order of the tile container.
    std::vector<Hex*> Tiles() const;
    void OrderChildrenByY();
    void ChangeSortingOrder(int orderNumber);
    void UpdateHexGridPosition();
    static HexGridPos GetNearestHexGridPosition(engine::Vector2 v);
    engine::Vector3 GetNearestTargetPos() const;
    static int GetMinYByX(int x) { return x % 2 == 0 ? 1 : 0; }
    int GetDistY() const;
    bool IsValidNearestHexGridPosByGroup() const;

private:
    void UpdateRotate();
    void UpdateSlide(engine::Vector3 to);
    void UpdateUp();
    void Land();

    engine::Vector3 defaultPos;
    engine::Vector3 currentPos;
    engine::Vector3 targetPos;
    engine::Quaternion currentRotation;
    engine::Quaternion targetRotation;
    engine::Quaternion childCurrentRotation;
    engine::Quaternion childTargetRotation;
    float t = 0.0f;
    Actions action = Actions::None;
    std::vector<HexGridPos> landing_;
    int turns_ = 0;
};

}  // namespace tazzle
