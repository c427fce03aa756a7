// A combo text: rises two units a frame, fades once it has risen a little, and is gone a
// second after it appeared.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/UiText.h"

namespace tazzle {

class ComboControl : public engine::Component {
public:
    static constexpr float riseStep = 2.0f;   // canvas units per frame, whatever the frame time
    static constexpr float fadeAfter = 6.0f;  // units risen before it starts to fade
    static constexpr float fadeRate = 0.7f;
    static constexpr float lifetime = 1.0f;

    engine::Ref<engine::ui::Text> comboText;
    engine::Vector2 startPosition;
    engine::Color startColor;
    engine::Color transparentColor;
    float t = 0.0f;

    static std::string ComboText(int comboNumber);
    void SetComboNumber(int comboNumber);

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace tazzle
