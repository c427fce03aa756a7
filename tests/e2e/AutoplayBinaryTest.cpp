// The binary's bot runs and frame times, as a developer or CI starts them: what they print, how
// they end, and that they leave the player's data alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

// Starts the built game with bot options and checks its exit code, its printed lines and the files
// it leaves behind. A test hands its arguments to the fixture's Run, which points the home
// variables into a scratch folder and returns the exit code with both output streams. The last
// lines of stdout are then matched against two patterns, one for the bot's summary and one for
// frame times, and the captured numbers are compared. Tests that pass a data folder also parse the
// prefs.json written there, after the process has ended.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;

    // Splits stdout at newlines with getline, so the newline ending the output adds no empty
    // entry, while a blank line in the middle is kept.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Counts back from the end: with three lines, Last() is index 2 and Last(1) is index 1. Asking
    // beyond the first line gives an empty string, which then fails the pattern match instead of
    // reading out of range.
    std::string Last(size_t fromEnd = 0) const {
        std::vector<std::string> lines = Lines();
        return lines.size() > fromEnd ? lines[lines.size() - 1 - fromEnd] : std::string();
    }
};

// A file that cannot be opened reads as an empty string. The JSON parse, told not to throw, turns
// that into a discarded value, so a missing file shows up at the is_object check.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tests pick captures by number: 1 games, 2 frames, 3 moves, 4 merges, 5 bombs, 6 mean, 7
// maximum, 8 hammers, 9 trashes, 10 undos, 11 boxes, 12 tutorial, 13 invariant failures. A field
// put in the middle shifts every index after it. The two literals join into one pattern, so the
// space ending the first is part of it.
const std::regex kSummary(
    R"(games=(\d+) frames=(\d+) moves=(\d+) merges=(\d+) bombs=(\d+) mean_score=(\d+\.\d) max_score=(\d+) )"
    R"(hammers=(\d+) trashes=(\d+) undos=(\d+) boxes=(\d+) tutorial=(done|stuck) invariant_failures=(\d+))");
// Captures are 1 the frame count, 2 the median, 3 the 99th percentile and 4 the maximum.
const std::regex kFrameStats(R"(frames=(\d+) p50_ms=(\d+\.\d+) p99_ms=(\d+\.\d+) max_ms=(\d+\.\d+))");

class AutoplayBinary : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests running side by side out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("tazzle-autoplay-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // Home has to exist and be empty before a run, since HomeUntouched asks is_empty, which
        // throws for a missing path.
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The player's own data folder is under dir_/home, so a run that touched it shows there.
    Result Run(const std::vector<std::string>& args) {
        // These change the test process's own environment and stay set after the run; the next Run
        // overwrites them with its own folder.
        setenv("HOME", (dir_ / "home").c_str(), 1);
        // This folder is not created beforehand, so even an empty one made by the game leaves an
        // entry in home and counts as touched.
        setenv("XDG_DATA_HOME", (dir_ / "home" / "data").c_str(), 1);
        testing_support::BinaryResult b = testing_support::RunBinary(args, dir_);
        return Result{b.exitCode, b.out, b.err};
    }

    bool HomeUntouched() const { return fs::is_empty(dir_ / "home"); }

    fs::path dir_;
};

TEST_F(AutoplayBinary, TwoHeadlessGamesEndWithTheSummaryAndLeaveThePlayersDataAlone) {
    Result r = Run({"--headless", "--autoplay", "--games", "2", "--seed", "27"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.Lines().empty());
    EXPECT_EQ(r.Lines().front(), "seed=27");
    std::smatch m;
    // The match results point into the string they were made from, so the line needs a named
    // variable that lives as long as m.
    std::string last = r.Last();
    ASSERT_TRUE(std::regex_match(last, m, kSummary)) << r.out;
    EXPECT_EQ(m[1], "2");
    EXPECT_GT(std::stoll(m[3]), 0) << "moves";
    EXPECT_GT(std::stoll(m[4]), 0) << "merges";
    // The bot's power-ups, chosen from the seed it was given.
    EXPECT_GT(std::stoi(m[8]), 0) << "hammers";
    EXPECT_GT(std::stoi(m[9]), 0) << "trashes";
    EXPECT_GT(std::stoi(m[10]), 0) << "undos";
    EXPECT_GT(std::stoi(m[11]), 0) << "boxes";
    EXPECT_EQ(m[12], "done") << "the bot starts past the tutorial";
    EXPECT_EQ(m[13], "0") << r.err;
    EXPECT_GE(std::stod(m[7].str()), std::stod(m[6].str())) << "the best game is at least the mean";
    EXPECT_TRUE(HomeUntouched()) << "no preferences, no analytics in the player's folder";
}

// Without the suppressions ctest hands the sanitizer build: the build carries its own for the
// caches system libraries keep, so whoever starts a clean run sees it end with code 0.
TEST_F(AutoplayBinary, ACleanRunEndsWithCodeZeroWithoutLeakOptions) {
    const char* given = std::getenv("LSAN_OPTIONS");
    // Copied before the variable is removed, because the pointer from getenv need not stay valid
    // once the environment changes.
    const std::string saved = given != nullptr ? given : "";
    unsetenv("LSAN_OPTIONS");
    Result bot = Run({"--headless", "--autoplay", "--games", "1", "--seed", "1"});
    Result window = Run({"--data-dir", (dir_ / "data").string(), "--frames", "30"});
    // Put back before the checks, for later tests in this process. When it was not set to begin
    // with, leaving it unset is the restored state.
    if (given != nullptr) setenv("LSAN_OPTIONS", saved.c_str(), 1);
    EXPECT_EQ(bot.exitCode, 0) << bot.err;
    EXPECT_TRUE(std::regex_match(bot.Last(), kSummary)) << bot.out;
    EXPECT_EQ(window.exitCode, 0) << window.err;
}

TEST_F(AutoplayBinary, TheSameSeedPrintsTheSameRun) {
    Result a = Run({"--headless", "--autoplay", "--seed", "8"});
    Result b = Run({"--headless", "--autoplay", "--seed", "8"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    // Compares the whole of stdout, not just the summary, so a clock time or other varying text
    // printed there would break this test.
    EXPECT_EQ(b.out, a.out);
    EXPECT_TRUE(std::regex_match(a.Last(), kSummary)) << a.out;
}

TEST_F(AutoplayBinary, FrameStatsComeLastWithOrWithoutTheBot) {
    Result plain = Run({"--headless", "--frames", "90", "--frame-stats"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    std::smatch m;
    std::string last = plain.Last();
    ASSERT_TRUE(std::regex_match(last, m, kFrameStats)) << plain.out;
    EXPECT_EQ(m[1], "90");
    EXPECT_LE(std::stod(m[2].str()), std::stod(m[3].str()));
    EXPECT_LE(std::stod(m[3].str()), std::stod(m[4].str()));
    // The wall-clock figures of the same frames, beside the CPU time, on stderr.
    EXPECT_NE(plain.err.find("wall clock: frames=90 p50_ms="), std::string::npos) << plain.err;

    Result bot = Run({"--headless", "--autoplay", "--seed", "8", "--frame-stats"});
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    // With both options the frame times come last and the summary is the line before, hence Last()
    // and Last(1).
    std::string stats = bot.Last();
    std::string summary = bot.Last(1);
    ASSERT_TRUE(std::regex_match(stats, m, kFrameStats)) << bot.out;
    // Copied out as a string because the next match reuses m for the summary.
    std::string timed = m[1];
    ASSERT_TRUE(std::regex_match(summary, m, kSummary)) << bot.out;
    EXPECT_EQ(m[1], "1") << "one game unless told otherwise";
    EXPECT_EQ(m[2], timed) << "every frame the bot played was timed";
}

TEST_F(AutoplayBinary, AFrameLimitCutsTheRunShortAndStillSummarises) {
    // Fifty games are more than 2000 frames are expected to hold, so the frame limit has to end
    // the run: exactly 2000 frames counted, and fewer than 50 games.
    Result r = Run({"--headless", "--autoplay", "--games", "50", "--seed", "3", "--frames", "2000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    std::string last = r.Last();
    ASSERT_TRUE(std::regex_match(last, m, kSummary)) << r.out;
    EXPECT_EQ(m[2], "2000");
    EXPECT_LT(std::stoi(m[1]), 50);
}

TEST_F(AutoplayBinary, WithADataFolderTheBotPlaysThereWithTheTutorialDone) {
    fs::path data = dir_ / "data";
    Result r = Run({"--headless", "--autoplay", "--seed", "5", "--data-dir", data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json prefs = nlohmann::json::parse(ReadFile(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["ints"]["TipStatus"], 3);
    // A missing key comes back as null, and converting null to int throws, so an unsaved best
    // score fails the test too.
    EXPECT_GT(prefs["ints"]["best_score"].get<int>(), 0);
    EXPECT_TRUE(HomeUntouched());
}

// A new player: the bot follows the tutorial's hints from a fresh install, on its own folder
// or in memory, and plays on; a folder with a game in it is not a fresh install.
TEST_F(AutoplayBinary, ANewPlayerGoesThroughTheTutorialAndPlaysOn) {
    fs::path data = dir_ / "data";
    Result r = Run({"--headless", "--autoplay", "--new-player", "--games", "2", "--seed", "1", "--data-dir",
                    data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    std::string last = r.Last();
    ASSERT_TRUE(std::regex_match(last, m, kSummary)) << r.out;
    EXPECT_EQ(m[12], "done");
    EXPECT_EQ(m[13], "0") << r.err;
    nlohmann::json prefs = nlohmann::json::parse(ReadFile(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["ints"]["TipStatus"], 3);

    // Depends on the run above having saved into the same folder: the same option that was
    // accepted there must now be refused.
    Result again = Run({"--headless", "--autoplay", "--new-player", "--data-dir", data.string()});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;
    EXPECT_NE(again.err.find("holds saved data"), std::string::npos) << again.err;
    EXPECT_TRUE(HomeUntouched());
}

TEST_F(AutoplayBinary, BadOrMisplacedBotOptionsGiveOneLineAndCodeTwo) {
    // The first five spoil the value of --games: zero, negative, a word, trailing letters, nothing
    // at all. The other three use bot options without --autoplay, or pair the bot with a script.
    const std::vector<std::vector<std::string>> cases = {
        {"--autoplay", "--games", "0"},
        {"--autoplay", "--games", "-2"},
        {"--autoplay", "--games", "many"},
        {"--autoplay", "--games", "3x"},
        {"--autoplay", "--games"},
        {"--games", "3"},
        {"--autoplay", "--script", "whatever.txt"},
        {"--new-player"},
    };
    for (const auto& args : cases) {
        Result r = Run(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a starts-with test.
        EXPECT_EQ(r.err.rfind("tazzle: ", 0), 0u) << shown << r.err;
        EXPECT_TRUE(r.out.empty()) << shown;
    }
}

TEST_F(AutoplayBinary, AHeadlessScriptCanPressTheOnScreenButtons) {
    // Nothing is drawn headless, yet a click has to find the control where a window shows it.
    fs::path script = dir_ / "play.txt";
    // The leading number is the frame, so both clicks fall inside the 60 frames run below. The
    // unnamed stream closes at the end of the statement, which puts the text on disk before the
    // game reads it.
    std::ofstream(script) << "20 click CloseButton\n40 click PlayButton\n";  // the daily bonus first
    fs::path data = dir_ / "data";
    Result r = Run({"--headless", "--frames", "60", "--script", script.string(), "--data-dir", data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json prefs = nlohmann::json::parse(ReadFile(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["ints"]["GameState"], 1) << "the game was being played when the run ended";
}

}  // namespace
