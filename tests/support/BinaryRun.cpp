/*
 * Runs the program at TAZZLE_BINARY as a child process and reports how it ended. StartBinary sends
 * the child's output to stdout.txt and stderr.txt in the work folder, and the waiting functions
 * read those files back after the child has ended, so both halves need the same folder. RunBinary
 * waits without limit, while RunBinaryWithin polls against a deadline. Runs that share a folder
 * overwrite each other's output.
 */
#include "support/BinaryRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

// The art a run of the game keeps goes to a folder of the tests', never the real ~/.cache,
// unless a test names one itself: set for the whole test process, so that every way a test
// starts the game inherits it.
const bool kTestCacheFolder = [] {
    return setenv("XDG_CACHE_HOME", (fs::temp_directory_path() / "tazzle-tests-cache").c_str(), 0) == 0;
}();

std::string BinaryResult::LineStartingWith(const std::string& prefix) const {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<PngHeader> ReadPngHeader(const fs::path& file) {
    const std::string bytes = ReadWholeFile(file);
    // The size test comes first because the reads below go up to byte 25.
    if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    // Big-endian: bytes 0, 0, 1, 0 give 256. The unsigned cast keeps bytes above 127 from turning
    // negative.
    auto u32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return PngHeader{u32(16), u32(20), static_cast<unsigned char>(bytes[24]), static_cast<unsigned char>(bytes[25])};
}

pid_t StartBinary(const std::vector<std::string>& args, const fs::path& workDir) {
    std::vector<std::string> all = {TAZZLE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change or go away before the
    // spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path out = workDir / "stdout.txt";
    const fs::path err = workDir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in order, so the two opens happen after the folder
    // change; workDir therefore has to be absolute.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

BinaryResult WaitForBinary(pid_t pid, const fs::path& workDir) {
    BinaryResult r;
    // Must come before waitpid, which takes -1 to mean any child. exitCode keeps its initial -1.
    if (pid <= 0) {
        r.err = "could not start the binary";
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by signal 9 gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadWholeFile(workDir / "stdout.txt");
    r.err = ReadWholeFile(workDir / "stderr.txt");
    return r;
}

BinaryResult RunBinary(const std::vector<std::string>& args, const fs::path& workDir) {
    return WaitForBinary(StartBinary(args, workDir), workDir);
}

BinaryResult RunBinaryWithin(const std::vector<std::string>& args, const fs::path& workDir, double seconds) {
    const pid_t pid = StartBinary(args, workDir);
    if (pid <= 0) return WaitForBinary(pid, workDir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    bool timedOut = false;
    // With WNOHANG, 0 means the child is still running; once it has ended, the same call reaps it
    // and fills in status.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    BinaryResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.timedOut = timedOut;
    r.out = ReadWholeFile(workDir / "stdout.txt");
    r.err = ReadWholeFile(workDir / "stderr.txt");
    return r;
}

}  // namespace testing_support
