// One numbered hexagonal tile, in a piece or on the board. It draws its own number, and runs
// the small animations other parts start: growing in, sliding, flying away.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace tazzle {

class HexGridManager;

class Hex : public engine::Component {
public:
    static constexpr int maxHexNumber = 9;
    static engine::Vector2 hexScale;

    const engine::AudioClip* maxHexSound = nullptr;  // authored: the tile reached 9
    bool isChecked = false;
    engine::Ref<HexGridManager> hexGridManager;
    int hexNumber = -1;  // -1 not drawn yet, 1..9 plain, 10 a bomb
    engine::Vector3 targetPos;

    int HexNumber() const { return hexNumber; }
    void HexNumber(int value) { hexNumber = value; }

    static bool IsMaxHexNumber(int number) { return number > 8; }
    bool IsHexBomb() const { return hexNumber > 9; }
    bool IsMaxHex() const { return hexNumber == 9; }

    void SetHexNumber();
    void RefreshHex();
    void DestroyHex();
    void IncreaseHexNumber();
    void RefreshHexColor();
    void EnableHexColor();
    void StartToTargetPos(engine::Vector3 target);
    void StartDisappear(engine::Vector3 finalPosition);
    void StartDisappear2(engine::Vector3 finalPosition);

    int GetRandomAvailableHexNumber();
    bool IsHexNumberExist(int hNumber) const;

    void Awake() override;
    void Start() override;

    // The visual being grown in by the latest RefreshHex, if any.
    engine::GameObject* LatestVisual() const;

private:
    engine::Sequence Apppear(engine::Ref<engine::GameObject> hex);
    engine::Sequence ToTargetPos(engine::Vector3 target);
    engine::Sequence MoveAndDestroy(engine::Vector3 finalPosition, float rate);
};

}  // namespace tazzle
