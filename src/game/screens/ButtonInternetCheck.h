// Makes its button pressable only while there is a network.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class ButtonInternetCheck : public engine::Component {
public:
    void OnEnable() override { Check(); }
    void OnApplicationPause(bool) override { Check(); }

private:
    void Check();
};

}  // namespace tazzle
