// Counts the merges since the last piece was dealt; from the third on, every merge is a combo
// that shows a rising text over the merged tile and pays extra.
#pragma once

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"

namespace tazzle {

class ComboMananger : public engine::Component {
public:
    static constexpr int ComboScore = 10;
    static constexpr int ComboMergeCount = 3;

    engine::Template comboTemplate;  // authored: the combo text with its ComboControl
    int mergeCount = 0;

    int ComboNumber() const { return comboNumber; }
    void Reset();
    // One merge at this world position; true when it is a combo.
    bool MakeCombo(engine::Vector3 hexPosition);

private:
    int comboNumber = 0;
};

}  // namespace tazzle
