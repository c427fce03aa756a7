/*
 * Forwards static calls to the current engine, so one must exist before any of them is used. Frame
 * values are kept as doubles and narrowed to float only on return, which keeps rounding out of the
 * stored times.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {

float Time::deltaTime() { return static_cast<float>(Engine::Current().time().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(Engine::Current().time().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(Engine::Current().time().time); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().time().realtimeSinceStartup); }
float Time::timeScale() { return static_cast<float>(Engine::Current().time().timeScale); }
// Negative scales become 0, so -0.5 stops scaled time instead of reversing it.
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = scale < 0.0f ? 0.0f : scale; }
long long Time::frameCount() { return Engine::Current().time().frameCount; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().time().targetFrameRate = fps; }
// The calendar calls ask the backend's clock directly rather than reading the frame's TimeState.
long long Time::UnixSeconds() { return Engine::Current().backend().GetClock().UnixSeconds(); }
int Time::UtcOffsetSeconds() { return Engine::Current().backend().GetClock().UtcOffsetSeconds(); }

}  // namespace engine
