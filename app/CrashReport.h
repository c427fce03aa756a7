// What a recorded run leaves behind when it dies of a fault (a bad memory access, an abort):
// a line on stderr, the replay ended at the frame it died in, and, for the bot, a report file
// with the replay beside it, so that the fault can be shown again.
#pragma once

#include <string>

namespace app {

class ReplayRecorder;

// Until the process ends. `reportPath` and `replayCopyPath` may be empty: then only the
// recorder's own file is ended.
void InstallCrashReport(const ReplayRecorder& recorder, const std::string& reportPath,
                        const std::string& replayCopyPath);
// Back to the default handling, before the recorder goes away.
void RemoveCrashReport();

}  // namespace app
