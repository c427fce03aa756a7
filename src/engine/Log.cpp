/*
 * Writes prefixed error and warning lines to stderr, unless a process-wide flag, off at start, has
 * silenced both kinds.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {
namespace {
bool g_quiet = false;
}

void LogError(const std::string& message) {
    if (!g_quiet) std::fprintf(stderr, "error: %s\n", message.c_str());
}

void LogWarning(const std::string& message) {
    if (!g_quiet) std::fprintf(stderr, "warning: %s\n", message.c_str());
}

void SetLogQuiet(bool quiet) { g_quiet = quiet; }

}  // namespace engine
