// The engine's clock as components read it, sampled once per frame. Game code never reads the
// wall clock.
#pragma once

namespace engine {

struct TimeState {
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    double timeScale = 1.0;
    double deltaTime = 0.0;          // scaled frame time
    double unscaledDeltaTime = 0.0;  // always one logical frame
    double time = 0.0;               // scaled game time since start
    double realtimeSinceStartup = 0.0;
    long long frameCount = 0;
    int targetFrameRate = 60;
};

// Static access for component code, in the engine's own idiom.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
    static void SetTargetFrameRate(int fps);
    // The calendar, from the backend's clock so tests and scripts can move it.
    static long long UnixSeconds();
    static int UtcOffsetSeconds();
};

}  // namespace engine
