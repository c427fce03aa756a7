// The surprise box: fills with score and opens for a prize.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class SurpriseBoxController : public engine::Component {
public:
    void Refresh(int /*score*/) {}
};

}  // namespace tazzle
