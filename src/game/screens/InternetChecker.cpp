/*
 * Asks the current engine's platform on each call and caches nothing.
 */
#include "game/screens/InternetChecker.h"

#include "engine/Engine.h"

namespace tazzle {

bool InternetChecker::Status() { return engine::Engine::Current().platform().IsInternetReachable(); }

}  // namespace tazzle
