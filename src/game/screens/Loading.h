// A busy indicator turning clockwise at 200 degrees a second.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class Loading : public engine::Component {
public:
    void Update() override;
};

}  // namespace tazzle
