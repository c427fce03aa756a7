/*
 * Writes a shell script that logs its arguments, then polls that log, since the script runs in a
 * process of its own.
 */
#include "support/RecordingOpener.h"

#include <fstream>
#include <thread>

namespace testing_support {

namespace fs = std::filesystem;

RecordingOpener::RecordingOpener(const fs::path& folder)
    : folder_(folder), program_(folder / "xdg-open"), log_(folder / "opened.txt") {
    fs::create_directories(folder_);
    {
        // The inner scope closes the script before anything can run it; Linux refuses to execute a
        // file open for writing.
        std::ofstream script(program_, std::ios::trunc);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log_.string() << "'\n";
    }
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // A reused folder must not show an earlier test's entries.
    fs::remove(log_);
}

std::vector<std::string> RecordingOpener::Opened(std::size_t atLeast, std::chrono::milliseconds patience) const {
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // With `atLeast` 0 the first read returns at once.
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() > end) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace testing_support
