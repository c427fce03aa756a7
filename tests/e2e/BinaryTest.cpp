// The real binary, as a player or a script starts it: a window under SDL's offscreen driver,
// scripted input, screenshots, quitting and coming back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

// POSIX leaves it to the program to declare this. Spawn passes it on, so a child process sees the
// SDL variables that a test has set with setenv.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Gives an empty string when the file doesn't exist yet. The kill test depends on that, as it
// polls for the preferences before the game has written them.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a folder of its own with the script, the screenshot and a data folder inside.
// Tests prepare that folder, run the program to its end and then judge it from outside: by its
// exit code, its output and the preferences it left. Starting the program again on the same data
// folder is how coming back is tested.
class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-e2e-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The check on the sign matters: kill with -1 would signal every process this user may
        // signal.
        if (kill_ > 0) ::kill(kill_, SIGKILL);
        fs::remove_all(dir_);
    }

    Result Run(const std::vector<std::string>& args) {
        testing_support::BinaryResult b = testing_support::RunBinary(args, dir_);
        return Result{b.exitCode, b.out, b.err};
    }

    // There is one script file per test, so a second call replaces the first script. The temporary
    // stream closes at the end of its statement, and the text is complete before the program is
    // started.
    fs::path Script(const std::string& text) {
        fs::path p = dir_ / "script.txt";
        std::ofstream(p) << text;
        return p;
    }

    // Parsing without exceptions turns a missing, empty or cut-off file into a discarded value.
    // Check is_discarded before indexing where that can happen, because the index operator throws
    // on such a value.
    nlohmann::json Prefs() {
        return nlohmann::json::parse(ReadFile(dir_ / "data" / "prefs.json"), nullptr, false);
    }

    std::string Data() const { return (dir_ / "data").string(); }
    // A player who has been through the tutorial: the moves a test scripts are its own.
    void PastTheTutorial() {
        // The program hasn't run yet, so the folder may not exist. The whole file is replaced, and
        // a game saved in it earlier is gone.
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "prefs.json") << R"({"ints": {"TipStatus": 3}, "strings": {}})";
    }

    fs::path dir_;
    // The sign marks whether there is a process for TearDown to end; -1 means none.
    pid_t kill_ = -1;
};

TEST_F(Binary, HelpPrintsTheUsageAndTheScriptFormat) {
    Result r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage: tazzle"), std::string::npos);
    EXPECT_NE(r.out.find("click NAME"), std::string::npos);
}

TEST_F(Binary, ABadArgumentGivesOneLineAndCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "0"}, {"--frames", "ten"}, {"--window", "540"}, {"--window", "10x10"},
        {"--seed", "-3"},  {"--ads", "maybe"},  {"--bogus"},         {"--data-dir"},
    };
    for (const auto& args : cases) {
        Result r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(r.err.rfind("tazzle: ", 0), 0u) << r.err;
    }
    // A click without a name. The error must say which line of the script is wrong, not just that
    // the script is.
    std::string bad = Script("10 click\n").string();
    Result r = Run({"--script", bad, "--frames", "5"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
}

// A player's video takes its five seconds, and a quit before its end pays nothing; --ads
// instant, as tests ask, pays at once.
TEST_F(Binary, APlayersVideoTakesItsTimeAndInstantOnesPayAtOnce) {
    // The button is clicked at frame 40, and five seconds at 60 frames a second are 300 frames, so
    // the video ends around frame 340. A run of 200 frames quits in the middle and keeps 50 coins;
    // one of 420 gets past the end and has 75. The instant video has paid well before frame 100.
    struct Case {
        std::vector<std::string> ads;
        int frames;
        int coins;
        int watched;  // -1: none counted
    } cases[] = {{{}, 200, 50, -1},
                 {{}, 420, 75, 1},
                 {{"--ads", "timed"}, 420, 75, 1},
                 {{"--ads", "instant"}, 100, 75, -1}};
    fs::path script = Script("20 click CloseButton\n40 click CoinVideoButton\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames" + (c.ads.empty() ? "" : ", " + c.ads[1]));
        // Every case must begin with a new player, or the coins from the case before would be
        // added in.
        fs::remove_all(dir_ / "data");
        std::vector<std::string> args = {"--headless", "--data-dir", Data(), "--seed", "4", "--frames",
                                         std::to_string(c.frames), "--script", script.string()};
        args.insert(args.end(), c.ads.begin(), c.ads.end());
        Result r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        nlohmann::json prefs = Prefs();
        EXPECT_EQ(prefs["ints"].value("coin", -1), c.coins);
        // The -1 is the default that value gives back when the key isn't in the file, so it tells
        // "never stored" from a stored 0.
        EXPECT_EQ(prefs["ints"].value("RewardedVideoCount", -1), c.watched);
    }
}

TEST_F(Binary, PressingPlayShowsTheBoardAndAPieceOfNumberedTiles) {
    fs::path shot = dir_ / "out.png";
    fs::path script = Script("20 click CloseButton\n40 click PlayButton\n");
    Result r = Run({"--data-dir", Data(), "--frames", "120", "--seed", "4", "--script", script.string(),
                    "--screenshot", shot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int w = 0, h = 0, n = 0;
    // Asking for four channels makes every pixel four bytes, whatever the file has, and the index
    // below depends on it. The file's own channel count goes to n and isn't used.
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // The resting spot sits below the board's middle column: its tile there is strongly
    // coloured, unlike the pale background and the empty cells.
    auto saturation = [&](int x, int y) {
        const unsigned char* p = pixels + (y * w + x) * 4;
        // The spread between the strongest and weakest channel: 0 for any grey, black or white,
        // and 255 for pure red.
        int hi = std::max({p[0], p[1], p[2]});
        int lo = std::min({p[0], p[1], p[2]});
        return hi - lo;
    };
    // A grid of 40 rows by 50 columns, 2000 samples, of which more than 150 must be coloured. The
    // low bar leaves room for the gaps around a piece and for its shape.
    int colourful = 0;
    for (int y = 700; y < 860; y += 4) {
        for (int x = 170; x < 370; x += 4) colourful += saturation(x, y) > 80 ? 1 : 0;
    }
    EXPECT_GT(colourful, 150) << "a piece of coloured tiles waits at the resting spot";
    // 90 rows by 70 columns make 6300 samples, so more than 4000 pale ones is a little under two
    // thirds. The positions are pixels of the 540 by 960 window checked above.
    int board = 0;
    for (int y = 120; y < 660; y += 6) {
        for (int x = 60; x < 480; x += 6) board += saturation(x, y) < 40 ? 1 : 0;
    }
    EXPECT_GT(board, 4000) << "the empty board is pale";
    stbi_image_free(pixels);

    nlohmann::json prefs = Prefs();
    ASSERT_FALSE(prefs.is_discarded());
    EXPECT_EQ(prefs["ints"]["GameState"], 1);
    // One-digit numbers with commas between them: three take 3 + 2 = 5 characters, four take 4 + 3
    // = 7.
    size_t pieceText = prefs["strings"]["HexGroupString"].get<std::string>().size();
    EXPECT_TRUE(pieceText == 5u || pieceText == 7u) << "three or four tiles: a,b,c(,d)";
}

TEST_F(Binary, ClosingTheWindowQuitsCleanlyAndTheGameComesBack) {
    PastTheTutorial();
    fs::path script = Script("20 click CloseButton\n40 click PlayButton\n90 quit\n");
    // The frame limit is far beyond the scripted quit at frame 90, so it is the quit that ends
    // this run.
    Result first = Run({"--data-dir", Data(), "--seed", "9", "--script", script.string(), "--frames", "100000"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    nlohmann::json stored = Prefs();
    ASSERT_FALSE(stored.is_discarded());
    EXPECT_EQ(stored["ints"]["GameState"], 1);
    std::string piece = stored["strings"]["HexGroupString"];

    // No seed and no script this time: the piece has to come from the stored file, not from
    // drawing the same one again.
    Result second = Run({"--data-dir", Data(), "--frames", "30"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    nlohmann::json again = Prefs();
    EXPECT_EQ(again["ints"]["GameState"], 2) << "resumed into pause, with the welcome back";
    EXPECT_EQ(again["strings"]["HexGroupString"], piece) << "the same piece waits";
}

TEST_F(Binary, ACorruptPreferencesFileIsSetAsideAndTheGameStarts) {
    fs::create_directories(dir_ / "data");
    // The closing braces are missing, so the text can't be parsed.
    std::ofstream(dir_ / "data" / "prefs.json") << "{\"ints\": {\"coin\": 7";
    Result r = Run({"--data-dir", Data(), "--frames", "20"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
    nlohmann::json prefs = Prefs();
    ASSERT_FALSE(prefs.is_discarded());
    EXPECT_EQ(prefs["ints"]["GameState"], 0);
}

}  // namespace

namespace {

// Drops pieces across the board, one every second, for as long as the run lasts.
std::string LongPlayScript() {
    // Piece k is picked up at frame 70 + 60k, so the last of the 200 starts at frame 12010. Each
    // drag takes 9 frames and the rest of the second is left for the drop to play out.
    std::string s = "20 click CloseButton\n40 click PlayButton\n";
    const float columns[] = {0.3f, 1.0f, 1.9f, 2.6f, 3.5f, 1.4f, 3.0f};
    long long f = 70;
    for (int k = 0; k < 200; ++k, f += 60) {
        float x = columns[k % 7];
        s += std::to_string(f) + " down 1.925 -1.59 world\n";
        for (int i = 1; i <= 6; ++i) {
            // Runs from 1/6 to 1, so the sixth move lands exactly on the drop point. Towards
            // column 0.3 the third move is halfway, at x = 1.1125 and y = -0.645.
            float t = static_cast<float>(i) / 6.0f;
            s += std::to_string(f + i) + " move " + std::to_string(1.925f + (x - 1.925f) * t) + " " +
                 std::to_string(-1.59f + (0.3f + 1.59f) * t) + " world\n";
        }
        s += std::to_string(f + 8) + " up " + std::to_string(x) + " 0.3 world\n";
    }
    return s;
}

// Starts the program and returns at once, unlike Run, so the caller can kill it while it plays and
// must wait for it afterwards.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> all = {TAZZLE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so that vector must be complete before this loop
    // and stay alive until the spawn. The list has to end with a null pointer.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Appending keeps the messages of every round in one log.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST_F(Binary, KilledAtAnyMomentTheSavedGameSurvivesAndComesBack) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path script = Script(LongPlayScript());
    // A fixed seed gives the same series of delays on every run of the test.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> when(0, 1500);  // milliseconds into play
    int resumed = 0;
    for (int kill = 0; kill < 20; ++kill) {
        PastTheTutorial();
        pid_t pid = Spawn({"--data-dir", Data(), "--seed", std::to_string(kill), "--script", script.string(),
                           "--frames", "1000000"},
                          dir_ / "killed.log");
        ASSERT_GT(pid, 0);
        // However slow the build is to start, the kill lands somewhere in play: wait for the
        // game to be running, then a random moment more.
        bool playing = false;
        // Up to 400 looks 25 ms apart, about ten seconds. The file from PastTheTutorial has no
        // GameState, so finding it set to 1 means the game itself has saved while playing. A plain
        // text search also copes with a file that isn't there yet.
        for (int i = 0; i < 400 && !playing; ++i) {
            usleep(25000);
            playing = ReadFile(dir_ / "data" / "prefs.json").find("\"GameState\": 1") != std::string::npos;
        }
        ASSERT_TRUE(playing) << "kill " << kill << ": the scripted game never started";
        usleep(static_cast<useconds_t>(when(rng)) * 1000);
        kill_ = pid;
        ::kill(pid, SIGKILL);
        int status = 0;
        // Returns once the process is really gone, so nothing can still be writing the preferences
        // read next.
        waitpid(pid, &status, 0);

        nlohmann::json saved = Prefs();
        if (!fs::exists(dir_ / "data" / "prefs.json")) continue;  // killed before the first write
        ASSERT_FALSE(saved.is_discarded()) << "kill " << kill << ": prefs.json must always parse";
        int state = saved["ints"].value("GameState", 0);
        std::string board = saved["strings"].value("HexGridString", "");
        std::string piece = saved["strings"].value("HexGroupString", "");

        Result restart = Run({"--data-dir", Data(), "--frames", "20"});
        ASSERT_EQ(restart.exitCode, 0) << "kill " << kill << ": " << restart.err;
        nlohmann::json after = Prefs();
        ASSERT_FALSE(after.is_discarded());
        // Only a save with a board in it can be resumed. What was read before the restart is
        // compared with what the restarted game stores, so the board and the piece must come
        // through loading and saving unchanged.
        if ((state == 1 || state == 2) && !board.empty()) {
            EXPECT_EQ(after["ints"]["GameState"], 2) << "kill " << kill << ": offered back with the welcome back";
            EXPECT_EQ(after["strings"]["HexGridString"], board) << "kill " << kill;
            EXPECT_EQ(after["strings"]["HexGroupString"], piece) << "kill " << kill;
            ++resumed;
        }
        // Each round starts a fresh game, so that every kill lands somewhere in play.
        fs::remove(dir_ / "data" / "prefs.json");
        // The backup goes too, so that nothing of this round's game is left for the next one to
        // start from.
        fs::remove(dir_ / "data" / "prefs.json.bak");
    }
    // Up to two of the 20 rounds may end without a board to resume. Without this check the test
    // would pass even if no kill ever met a saved game.
    EXPECT_GE(resumed, 18) << "the kills land in a running game";
    kill_ = -1;
}

}  // namespace
