// The publishing, leaderboard, rating and sharing facade of the screens.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class SocialManager : public engine::Component {};

}  // namespace tazzle
