// Chains of merges after one drop.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class ComboMananger : public engine::Component {};

}  // namespace tazzle
