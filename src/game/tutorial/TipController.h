// The tutorial's stored progress. The stages themselves come with the tutorial screens.
#pragma once

#include <string>

#include "engine/Component.h"

namespace tazzle {

class TipController : public engine::Component {
public:
    static const std::string KeyTipStatus;
    static bool IsTip1Completed();
    static bool IsTip2Completed();
    static bool IsTipCompleted();
    static void ResetTip();
};

}  // namespace tazzle
