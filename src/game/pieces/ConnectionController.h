// On each connector: which two tiles it joins, by their objects' identity numbers.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class ConnectionController : public engine::Component {
public:
    int numberInstanceId1 = 0;
    int numberInstanceId2 = 0;
};

}  // namespace tazzle
