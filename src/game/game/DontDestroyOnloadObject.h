// The one object that survives scene reloads: it carries the background music.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class DontDestroyOnloadObject : public engine::Component {
public:
    static DontDestroyOnloadObject* Instance;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tazzle
