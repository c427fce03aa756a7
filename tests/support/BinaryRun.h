// Runs the game's binary as a shell would: in a folder of the test's, under SDL's offscreen and
// dummy drivers, with what it printed and how it ended kept for the assertions.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryResult {
    int exitCode = -1;  // 128 + the signal when one ended it
    bool timedOut = false;  // killed at the time limit it was given
    std::string out;
    std::string err;
    // The first line of stdout that starts with `prefix`, or "".
    std::string LineStartingWith(const std::string& prefix) const;
};

// Starts the binary in `workDir`, its stdout and stderr going to files there.
pid_t StartBinary(const std::vector<std::string>& args, const std::filesystem::path& workDir);
BinaryResult WaitForBinary(pid_t pid, const std::filesystem::path& workDir);
BinaryResult RunBinary(const std::vector<std::string>& args, const std::filesystem::path& workDir);
// The same, killed when it has not ended within `seconds`: a run that would hang fails the test.
BinaryResult RunBinaryWithin(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                             double seconds);

std::string ReadWholeFile(const std::filesystem::path& path);

// What a PNG file's header says, from the IHDR chunk the format puts right after the signature;
// nothing when the file is missing or not a PNG.
struct PngHeader {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = -1;  // 2: RGB, 6: RGBA
};
std::optional<PngHeader> ReadPngHeader(const std::filesystem::path& file);

}  // namespace testing_support
