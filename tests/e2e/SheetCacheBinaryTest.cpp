// The art kept in the cache folder, through the real binary under SDL's offscreen driver: two
// copies starting at once on one folder, a copy killed while it writes, a folder on a disk
// that is read-only or full; and a quit that ends the process at once.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryResult;

class SheetCacheBinary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-cache-e2e-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(Cache());
    }
    void TearDown() override {
        if (mounted_) ::umount2(Cache().c_str(), MNT_DETACH);
        fs::remove_all(dir_);
    }

    fs::path Cache() const { return dir_ / "cache"; }
    // A copy of the game of its own: its data folder, its output, its screenshot.
    fs::path Copy(const std::string& name) const {
        fs::create_directories(dir_ / name / "data");
        return dir_ / name;
    }
    std::vector<std::string> Args(const fs::path& copy, const std::string& frames, const std::string& window) const {
        return {"--data-dir", (copy / "data").string(), "--cache-dir", Cache().string(), "--frames", frames,
                "--seed",     "1",                      "--window",    window,           "--screenshot",
                (copy / "shot.png").string()};
    }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (fs::directory_iterator it(Cache(), ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<fs::path> Sheets() const {
        std::vector<fs::path> out;
        for (const fs::path& p : Entries()) {
            if (p.extension() == ".tzsheet") out.push_back(p);
        }
        return out;
    }

    fs::path dir_;
    bool mounted_ = false;
};

int Lines(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

struct FileIdentity {
    ino_t inode = 0;
    timespec written{};
    bool operator==(const FileIdentity& o) const {
        return inode == o.inode && written.tv_sec == o.written.tv_sec && written.tv_nsec == o.written.tv_nsec;
    }
};
FileIdentity Identity(const fs::path& p) {
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_mtim};
}

// Both copies draw the art and write it at once; one good file is left, which a third start
// takes as it is, and all three show the same pixels.
TEST_F(SheetCacheBinary, TwoCopiesStartingAtOnceOnOneCacheFolderLeaveOneGoodFile) {
    const fs::path a = Copy("a"), b = Copy("b"), c = Copy("c");
    const pid_t first = testing_support::StartBinary(Args(a, "60", "360x640"), a);
    const pid_t second = testing_support::StartBinary(Args(b, "60", "360x640"), b);
    const BinaryResult ra = testing_support::WaitForBinary(first, a);
    const BinaryResult rb = testing_support::WaitForBinary(second, b);
    ASSERT_EQ(ra.exitCode, 0) << ra.err;
    ASSERT_EQ(rb.exitCode, 0) << rb.err;
    const std::vector<fs::path> sheets = Sheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(Entries().size(), 1u) << "no temporary file is left";
    EXPECT_EQ(Lines(ra.err + rb.err, "not kept") + Lines(ra.err + rb.err, "drawn again"), 0) << ra.err << rb.err;

    const FileIdentity kept = Identity(sheets[0]);
    const BinaryResult rc = testing_support::RunBinaryWithin(Args(c, "60", "360x640"), c, 60.0);
    ASSERT_EQ(rc.exitCode, 0) << rc.err;
    EXPECT_TRUE(Identity(sheets[0]) == kept) << "the third start read the file and left it";
    const std::string shot = testing_support::ReadWholeFile(a / "shot.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(testing_support::ReadWholeFile(b / "shot.png"), shot);
    EXPECT_EQ(testing_support::ReadWholeFile(c / "shot.png"), shot) << "the kept art shows as the drawn art";
}

// A copy killed at any moment while it draws and writes the art leaves, under the real name,
// a whole file or none: the next start never finds half a file there.
TEST_F(SheetCacheBinary, AKillWhileTheArtIsWrittenNeverLeavesHalfAFile) {
    const fs::path check = Copy("check");
    int caughtWriting = 0;
    for (int delayMs : {40, 80, 120, 160, 220, 300, 450}) {
        SCOPED_TRACE(delayMs);
        fs::remove_all(Cache());
        fs::create_directories(Cache());
        const fs::path victim = Copy("victim");
        const pid_t pid = testing_support::StartBinary(Args(victim, "600", "1440x3120"), victim);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const fs::path& p : Entries()) caughtWriting += p.extension() == ".tmp" ? 1 : 0;

        const std::vector<fs::path> before = Sheets();
        const BinaryResult next = testing_support::RunBinaryWithin(Args(check, "5", "1440x3120"), check, 60.0);
        ASSERT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(Lines(next.err, "drawn again"), 0) << next.err;
        for (const fs::path& p : before) EXPECT_TRUE(fs::exists(p)) << p;
    }
    std::printf("kills that caught a write in progress: %d of 7\n", caughtWriting);
}

// A cache folder on a read-only disk or a full one: the game starts and shows the same, and
// says so once at most.
TEST_F(SheetCacheBinary, ACacheOnAReadOnlyOrFullDiskStartsTheGameTheSame) {
    const fs::path good = Copy("good");
    const BinaryResult shown = testing_support::RunBinaryWithin(Args(good, "60", "360x640"), good, 60.0);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const std::string expected = testing_support::ReadWholeFile(good / "shot.png");
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    for (auto [flags, options] : {std::pair{MS_RDONLY, "size=1m"}, std::pair{MS_NOSUID, "size=64k"}}) {
        SCOPED_TRACE(options);
        fs::remove_all(Cache());
        fs::create_directories(Cache());
        if (::mount("tmpfs", Cache().c_str(), "tmpfs", flags, options) != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted_ = true;
        const fs::path copy = Copy(std::string("on-") + options);
        const BinaryResult r = testing_support::RunBinaryWithin(Args(copy, "60", "360x640"), copy, 60.0);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_LE(Lines(r.err, "not kept"), 1) << r.err;
        EXPECT_EQ(testing_support::ReadWholeFile(copy / "shot.png"), expected);
        EXPECT_TRUE(Entries().empty()) << "nothing half-written is left";
        ::umount2(Cache().c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

// The process ends at once after the last frame, sound device open and all: closing the
// device used to sleep out two of its buffers (some 50 ms). The bound is generous, and the
// best of three runs counts, so a busy machine does not fail it.
TEST_F(SheetCacheBinary, TheProcessEndsPromptlyAfterTheQuit) {
    const fs::path copy = Copy("quit");
    const fs::path clock = copy / "first-frame";
    // The sanitizer build's leak check at the exit is not the game's.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("TAZZLE_FIRST_FRAME_CLOCK", clock.c_str(), 1);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        fs::remove(clock);
        std::vector<std::string> args = Args(copy, "1", "540x960");
        args.resize(args.size() - 2);  // no screenshot: it is written after the last frame
        const pid_t pid = testing_support::StartBinary(args, copy);
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        timespec ended{};
        clock_gettime(CLOCK_MONOTONIC, &ended);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing_support::ReadWholeFile(copy / "stderr.txt");
        const std::string shown = testing_support::ReadWholeFile(clock);
        ASSERT_FALSE(shown.empty());
        const double endedNs = static_cast<double>(ended.tv_sec) * 1e9 + static_cast<double>(ended.tv_nsec);
        best = std::min(best, (endedNs - std::stod(shown)) * 1e-6);
    }
    unsetenv("TAZZLE_FIRST_FRAME_CLOCK");
    if (asan != nullptr) {
        setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    EXPECT_LT(best, 45.0) << "ms from the last frame to the end of the process";
}

}  // namespace
