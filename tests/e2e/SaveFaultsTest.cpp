// The real binary against the world outside the game: a second copy on the same data folder, a
// saved game the player may not read, a file size limit, a full disk. The saved game must come
// through each of them as it was, and the player must be told.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stb_image.h>

#include "support/FolderState.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSetpriv = "/usr/bin/setpriv";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Result {
    bool signalled = false;
    int exitCode = -1;  // or the signal
    std::string out;
    std::string err;
};

// How a child is started: the game's arguments, and what the world around it is like.
struct Launch {
    explicit Launch(std::vector<std::string> gameArgs) : args(std::move(gameArgs)) {}
    std::vector<std::string> args;
    std::vector<std::string> wrapper;         // e.g. setpriv and its options, before the binary
    rlim_t fileSizeLimit = RLIM_INFINITY;     // RLIMIT_FSIZE, set in the child before exec
    std::vector<std::string> removeFromEnv;   // variables the child must not inherit
    std::vector<std::string> addToEnv;        // NAME=VALUE, over what it inherits
};

// One copy of the game, started at once and waited for later, with stdout and stderr on pipes
// (pipes, because a file size limit would cut a log file short).
class Child {
public:
    explicit Child(const Launch& launch) {
        std::vector<std::string> all = launch.wrapper;
        all.push_back(TAZZLE_BINARY);
        all.insert(all.end(), launch.args.begin(), launch.args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> removed = launch.removeFromEnv;
        for (const std::string& entry : launch.addToEnv) removed.push_back(entry.substr(0, entry.find('=')));
        std::vector<std::string> env = launch.addToEnv;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool drop = false;
            for (const std::string& name : removed) drop = drop || entry.rfind(name + "=", 0) == 0;
            if (!drop) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            if (launch.fileSizeLimit != RLIM_INFINITY) {
                const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(121);
        }
        ::close(out[1]);
        ::close(err[1]);
        outFd_ = out[0];
        errFd_ = err[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }

    pid_t pid() const { return pid_; }

    Result Wait() {
        Result r;
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        std::string* into[2] = {&r.out, &r.err};
        int open = 2;
        while (open > 0 && ::poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    into[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        r.signalled = WIFSIGNALED(status);
        r.exitCode = r.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
        return r;
    }

    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
};

Result RunGame(const Launch& launch) { return Child(launch).Wait(); }

// Whether the process holds a flock, as the kernel lists them; looking does not take the lock,
// so it cannot get in the way of the game taking it.
bool HoldsAFileLock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, owner;
        fields >> id >> kind >> mode >> access >> owner;
        if (kind == "FLOCK" && owner == std::to_string(pid)) return true;
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Dark pixels with some white among them, across the band where the save notice sits: 660
// reference pixels up from the bottom of 1920, 150 tall, 940 wide.
bool NoticeInScreenshot(const fs::path& png, std::string& why) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
    if (pixels == nullptr) {
        why = "no screenshot";
        return false;
    }
    const float k = static_cast<float>(h) / 1920.0f;
    const int y0 = static_cast<int>(static_cast<float>(h) - (660.0f + 50.0f) * k);
    const int y1 = static_cast<int>(static_cast<float>(h) - (660.0f - 50.0f) * k);
    const int x0 = static_cast<int>((540.0f - 400.0f) * k);
    const int x1 = static_cast<int>((540.0f + 400.0f) * k);
    int dark = 0, white = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = pixels + (y * w + x) * 4;
            const int hi = std::max({p[0], p[1], p[2]});
            dark += hi < 60 ? 1 : 0;
            white += std::min({p[0], p[1], p[2]}) > 220 ? 1 : 0;
            ++all;
        }
    }
    stbi_image_free(pixels);
    why = std::to_string(dark) + " dark and " + std::to_string(white) + " white of " + std::to_string(all);
    return dark > all / 2 && white > all / 100;
}

using testing_support::FolderState;

// A saved game with coins and a best score that no run of these tests would give.
std::string SavedGame(const std::string& extra = "") {
    return R"({"ints": {"coin": 777, "best_score": 4321, "TipStatus": 3}, "strings": {)" + extra + "}}\n";
}

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = fs::temp_directory_path() / ("tazzle-faults-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(Data());
    }
    void TearDown() override {
        if (mounted_) ::umount2(Data().c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Data() const { return dir_ / "data"; }
    fs::path Primary() const { return Data() / "prefs.json"; }
    fs::path Script(const std::string& text) {
        const fs::path p = dir_ / "script.txt";
        WriteFile(p, text);
        return p;
    }
    nlohmann::json Saved() const { return nlohmann::json::parse(ReadFile(Primary()), nullptr, false); }
    // An int of the saved game, or -1 when there is none to read.
    int SavedInt(const std::string& key) const {
        const nlohmann::json saved = Saved();
        if (!saved.is_object() || !saved.contains("ints") || !saved["ints"].is_object()) return -1;
        return saved["ints"].value(key, -1);
    }

    // Frames of an idle headless run that last about `seconds` after its start in this build,
    // however fast or slow it is (a sanitizer build is many times slower): two runs tell the
    // start-up time from the time a frame takes.
    long long FramesLasting(double seconds) {
        auto timed = [&](long long frames) {
            const auto start = Clock::now();
            const Result r = RunGame(
                Launch({"--headless", "--data-dir", (dir_ / "probe").string(), "--frames", std::to_string(frames)}));
            EXPECT_EQ(r.exitCode, 0) << r.err;
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        constexpr long long kProbe = 100000;
        const double perFrame = std::max(timed(kProbe) - timed(1), 1e-3) / static_cast<double>(kProbe);
        return std::max(kProbe, static_cast<long long>(seconds / perFrame));
    }

    fs::path dir_;
    bool mounted_ = false;
};

// Play starts (the game is saved at once) and a piece is dropped.
const char* kPlayAndQuit =
    "20 click CloseButton\n40 click PlayButton\n"
    "70 down 1.925 -1.59 world\n72 move 1.925 -0.5 world\n74 move 1.925 0.3 world\n78 up 1.925 0.3 world\n";

// ---------------------------------------------------------------------------------------------
// Two copies on one folder

TEST_F(SaveFaults, ASecondCopyOnTheSameFolderSaysSoAndTheFirstPlaysOnWithItsData) {
    WriteFile(Primary(), SavedGame());
    Child first(Launch({"--headless", "--data-dir", Data().string(), "--frames", std::to_string(FramesLasting(8.0))}));
    ASSERT_TRUE(WaitUntil([&] { return HoldsAFileLock(first.pid()); }, std::chrono::seconds(15)))
        << "the first copy never locked its folder";

    // Headless and in a window: the same one line, and out before a window or a save.
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        std::vector<std::string> args = {"--data-dir", Data().string(), "--frames", "60"};
        if (headless) args.push_back("--headless");
        Child second{Launch(args)};
        const pid_t secondPid = second.pid();
        const Result r = second.Wait();
        EXPECT_FALSE(r.signalled);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.err, "Tazzle is already open with this data folder (" + Data().string() + ")\n");
        for (const auto& entry : fs::directory_iterator(Data())) {
            EXPECT_FALSE(Contains(entry.path().filename().string(), std::to_string(secondPid))) << entry.path();
        }
        EXPECT_EQ(SavedInt("coin"), 777);
    }

    // The player's default folder is that folder too: a game started without --data-dir is
    // refused as well, while the bot, which keeps its data in memory, takes no lock and plays.
    fs::create_directories(dir_ / "xdg");
    fs::create_directory_symlink(Data(), dir_ / "xdg" / "tazzle");
    Launch plain({"--headless", "--frames", "60"});
    plain.addToEnv = {"XDG_DATA_HOME=" + (dir_ / "xdg").string()};
    const Result refused = RunGame(plain);
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    Launch bot({"--headless", "--autoplay", "--seed", "1", "--frames", "600"});
    bot.addToEnv = plain.addToEnv;
    const Result botRun = RunGame(bot);
    EXPECT_EQ(botRun.exitCode, 0) << botRun.err;
    EXPECT_FALSE(Contains(botRun.err, "already open")) << botRun.err;
    EXPECT_TRUE(HoldsAFileLock(first.pid())) << "all of this happened while the first copy held the folder";

    const Result firstEnd = first.Wait();
    EXPECT_FALSE(firstEnd.signalled);
    EXPECT_EQ(firstEnd.exitCode, 0) << firstEnd.err;
    EXPECT_FALSE(Contains(firstEnd.err, "already open")) << firstEnd.err;
    const nlohmann::json saved = Saved();
    ASSERT_FALSE(saved.is_discarded());
    EXPECT_EQ(saved["ints"]["coin"], 777);
    EXPECT_EQ(saved["ints"]["best_score"], 4321);

    // The first one gone, the folder is free again.
    const Result third = RunGame(Launch({"--headless", "--data-dir", Data().string(), "--frames", "30"}));
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(SavedInt("coin"), 777);
}

// The lock dies with its process: a copy killed in play never keeps the next one out, and the
// next one clears the temporary files the killed one may have left.
TEST_F(SaveFaults, ACopyKilledInPlayLeavesTheFolderFreeForTheNext) {
    WriteFile(Primary(), SavedGame());
    fs::path script = Script(kPlayAndQuit);
    Child killed(Launch({"--headless", "--data-dir", Data().string(), "--script", script.string(), "--frames",
                         std::to_string(FramesLasting(30.0))}));
    const pid_t killedPid = killed.pid();
    ASSERT_TRUE(WaitUntil([&] { return HoldsAFileLock(killedPid); }, std::chrono::seconds(15)));
    ASSERT_TRUE(WaitUntil([&] { return SavedInt("GameState") == 1; }, std::chrono::seconds(60)))
        << "the game never started";
    killed.Kill();
    const Result k = killed.Wait();
    EXPECT_TRUE(k.signalled);
    // What a kill in the middle of a commit leaves.
    const fs::path leftover = Data() / ("prefs.json.tmp." + std::to_string(killedPid));
    WriteFile(leftover, "{\"ints\": {\"co");

    const Result next = RunGame(Launch({"--headless", "--data-dir", Data().string(), "--frames", "30"}));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_FALSE(Contains(next.err, "already open")) << next.err;
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(SavedInt("coin"), 777);
    EXPECT_EQ(SavedInt("GameState"), 2) << "the game that was killed is offered back";
}

// ---------------------------------------------------------------------------------------------
// A saved game the player may not read

// Permissions do not stop root, so as root the game runs as nobody.
TEST_F(SaveFaults, AnUnreadableSaveIsNeitherMovedNorReplacedAndTheRunEndsWell) {
    std::vector<std::string> wrapper;
    if (::geteuid() == 0) {
        if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is missing, and root reads every file";
        wrapper = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    WriteFile(Primary(), SavedGame());
    WriteFile(Data() / "prefs.json.bak", R"({"ints": {"coin": 123}, "strings": {}})");
    // Root's file, closed to others; or, run as someone else, closed to that one too.
    fs::permissions(Primary(), ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
    fs::permissions(Data(), fs::perms::all);  // the game could write here if it wanted to
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const auto before = FolderState(Data());

    fs::path script = Script(kPlayAndQuit + std::string("200 quit\n"));
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    Launch asPlayer({"--headless", "--data-dir", Data().string(), "--script", script.string(), "--frames", "400"});
    asPlayer.wrapper = wrapper;
    const Result r = RunGame(asPlayer);
    if (!r.signalled && (r.exitCode == 121 || r.exitCode == 126 || r.exitCode == 127)) {
        GTEST_SKIP() << "the binary cannot be run as nobody from where it is built: " << r.err;
    }
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.exitCode, 0) << "playing without saving is no failure: " << r.err;
    EXPECT_TRUE(Contains(r.err, "cannot be read")) << r.err;
    EXPECT_TRUE(Contains(r.err, "loaded the backup")) << r.err;
    EXPECT_TRUE(Contains(r.err, "nothing will be saved")) << r.err;
    EXPECT_FALSE(Contains(r.err, "could not save")) << r.err;

    auto after = FolderState(Data());
    for (const auto& [name, state] : before) EXPECT_EQ(after[name], state) << name << " was touched";
    for (const auto& [name, state] : after) {
        if (before.count(name) > 0) continue;
        EXPECT_TRUE(name == "prefs.lock" || name == "analytics.jsonl") << "new file " << name;
    }
    fs::permissions(Primary(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(Primary()), SavedGame()) << "the saved game is there once it may be read";
}

// ---------------------------------------------------------------------------------------------
// No room to save

// A file size limit used to kill the game (SIGXFSZ) at its first save; now that save fails like
// any other, the old file stays, and the run says the last changes were not saved.
TEST_F(SaveFaults, AFileSizeLimitNeitherKillsTheGameNorTouchesTheOldSave) {
    // Every document the game writes carries this note, so every one of them crosses the limit.
    const std::string old = SavedGame("\"Note\": \"" + std::string(1024, 'n') + "\"");
    WriteFile(Primary(), old);
    fs::path script = Script(kPlayAndQuit + std::string("200 quit\n"));
    Launch launch({"--headless", "--data-dir", Data().string(), "--script", script.string(), "--frames", "400"});
    launch.fileSizeLimit = 512;
    const Result r = RunGame(launch);
    ASSERT_FALSE(r.signalled) << "killed by signal " << r.exitCode;
    EXPECT_EQ(r.exitCode, 1) << "the changes were not saved: " << r.err;
    EXPECT_TRUE(Contains(r.err, "could not save")) << r.err;
    EXPECT_TRUE(Contains(r.err, std::strerror(EFBIG))) << r.err;
    EXPECT_EQ(ReadFile(Primary()), old);
    for (const auto& entry : fs::directory_iterator(Data())) {
        EXPECT_FALSE(Contains(entry.path().filename().string(), ".tmp")) << entry.path();
    }
}

// A small disk filled to the last block: the old save stays whole, the player sees the message,
// and once there is room again the next run saves as usual.
TEST_F(SaveFaults, AFullDiskKeepsTheOldSaveShowsTheMessageAndTheNextRunSaves) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    if (::mount("tmpfs", Data().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
    WriteFile(Primary(), SavedGame());
    {
        const int fd = ::open((Data() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(fd);
    }

    const fs::path shot = dir_ / "full.png";
    fs::path script = Script(kPlayAndQuit);
    const Result full = RunGame(Launch({"--data-dir", Data().string(), "--script", script.string(), "--frames", "150",
                                        "--screenshot", shot.string()}));
    EXPECT_FALSE(full.signalled);
    EXPECT_EQ(full.exitCode, 1) << "the changes were not saved: " << full.err;
    EXPECT_TRUE(Contains(full.err, "could not save")) << full.err;
    EXPECT_TRUE(Contains(full.err, std::strerror(ENOSPC))) << full.err;
    int saveWarnings = 0;
    std::istringstream lines(full.err);
    for (std::string line; std::getline(lines, line);) saveWarnings += Contains(line, "could not save") ? 1 : 0;
    EXPECT_EQ(saveWarnings, 1) << "one warning, however often it retried: " << full.err;
    EXPECT_EQ(ReadFile(Primary()), SavedGame());
    std::string why;
    EXPECT_TRUE(NoticeInScreenshot(shot, why)) << "the notice is on screen: " << why;

    fs::remove(Data() / "filler");
    const Result roomy =
        RunGame(Launch({"--headless", "--data-dir", Data().string(), "--script", script.string(), "--frames", "150"}));
    EXPECT_EQ(roomy.exitCode, 0) << roomy.err;
    const nlohmann::json saved = Saved();
    ASSERT_FALSE(saved.is_discarded());
    EXPECT_EQ(saved["ints"]["GameState"], 1);
    EXPECT_EQ(saved["ints"]["coin"], 777);
}

// A folder where the backup goes (a slip in a file manager, a restore gone wrong) costs the backup
// and nothing else: the game saves over prefs.json as always, says once why there is no new
// backup, ends well, and the next run has the progress.
TEST_F(SaveFaults, AFolderNamedLikeTheBackupStopsNoSave) {
    WriteFile(Primary(), SavedGame());
    fs::create_directories(Data() / "prefs.json.bak" / "photos");
    const fs::path shot = dir_ / "played.png";
    const fs::path script = Script(kPlayAndQuit);
    const Result played = RunGame(Launch({"--data-dir", Data().string(), "--script", script.string(), "--frames",
                                          "150", "--screenshot", shot.string()}));
    EXPECT_FALSE(played.signalled);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    int backupLines = 0;
    std::istringstream lines(played.err);
    for (std::string line; std::getline(lines, line);) backupLines += Contains(line, "prefs.json.bak") ? 1 : 0;
    EXPECT_EQ(backupLines, 1) << "said once, however many saves: " << played.err;
    EXPECT_FALSE(Contains(played.err, "could not save")) << played.err;
    std::string why;
    EXPECT_FALSE(NoticeInScreenshot(shot, why)) << "nothing to tell the player: " << why;

    const nlohmann::json saved = Saved();
    ASSERT_FALSE(saved.is_discarded());
    EXPECT_EQ(saved["ints"]["GameState"], 1) << "the game in play was saved";
    EXPECT_EQ(saved["ints"]["coin"], 777);
    EXPECT_EQ(saved["ints"]["best_score"], 4321);
    const std::string board = saved["strings"].value("HexGridString", "");
    EXPECT_NE(board.find_first_of("123456789"), std::string::npos) << "the dropped piece is on the board: " << board;
    EXPECT_TRUE(fs::is_directory(Data() / "prefs.json.bak" / "photos")) << "the folder is left alone";

    const Result next = RunGame(Launch({"--headless", "--data-dir", Data().string(), "--frames", "60"}));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_FALSE(Contains(next.err, "could not be read")) << next.err;
    const nlohmann::json resumed = Saved();
    EXPECT_EQ(resumed["ints"]["GameState"], 2) << "the game came back, paused behind its welcome";
    EXPECT_EQ(resumed["strings"].value("HexGridString", ""), board);
    EXPECT_EQ(resumed["ints"]["coin"], 777);
}

}  // namespace
