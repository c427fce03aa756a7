// The few log lines the game writes, on stderr. Batch runs (the bot, benchmarks) can quiet them.
#pragma once

#include <string>

namespace engine {

void LogError(const std::string& message);
void LogWarning(const std::string& message);
void SetLogQuiet(bool quiet);

}  // namespace engine
