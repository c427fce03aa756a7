// What the desktop's opener of folders and web addresses (xdg-open) would have been given: a
// small program in its place that writes its arguments down, so a test sees what the game
// opened and nothing opens on the machine running the tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class RecordingOpener {
public:
    // The program is `folder`/xdg-open, so that putting `folder` first on PATH puts it in the
    // desktop opener's place for a whole process.
    explicit RecordingOpener(const std::filesystem::path& folder);

    const std::filesystem::path& Program() const { return program_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // What it was given, one argument an entry. The program runs detached from the game, so this
    // waits up to `patience` for `atLeast` entries to arrive.
    std::vector<std::string> Opened(std::size_t atLeast = 0,
                                    std::chrono::milliseconds patience = std::chrono::seconds(10)) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
    std::filesystem::path log_;
};

}  // namespace testing_support
