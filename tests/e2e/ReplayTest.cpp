// Recorded games played again: a bot's and a script's game, recorded in a window or headless,
// replayed headless, in a window and at another size, end exactly where the recording ended;
// what a replay decides itself cannot be given again; a bot run that crashes leaves a report with
// a replay beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryResult;
using testing_support::ReadWholeFile;
using testing_support::RunBinary;

class Replays : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-replay-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        // Whatever a run does by default stays inside the test's folder.
        setenv("HOME", (dir_ / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "home" / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    BinaryResult Run(const std::vector<std::string>& args) { return RunBinary(args, dir_); }

    // "frames=... prefs=..." from the "recorded: FILE ..." or "replayed: FILE ..." line.
    static std::string EndState(const BinaryResult& r, const std::string& word) {
        std::string line = r.LineStartingWith(word + ": ");
        const size_t at = line.find(" frames=");
        return at == std::string::npos ? std::string() : line.substr(at + 1);
    }
    nlohmann::json Prefs(const std::string& folder) const {
        return nlohmann::json::parse(ReadWholeFile(dir_ / folder / "prefs.json"), nullptr, false);
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    fs::path dir_;
};

// A game a person could play: drops across the board, a pause and its resume, the app sent
// away for an hour, a click quicker than a frame on the board, and a quit.
std::string ScriptedGame() {
    std::string s = "20 click CloseButton\n40 click PlayButton\n";
    const float columns[] = {0.3f, 1.0f, 1.9f, 2.6f, 3.5f, 1.4f, 3.0f};
    long long f = 70;
    for (int k = 0; k < 9; ++k, f += 50) {
        const float x = columns[k % 7];
        s += std::to_string(f) + " down 1.925 -1.59 world\n";
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            s += std::to_string(f + i) + " move " + std::to_string(1.925f + (x - 1.925f) * t) + " " +
                 std::to_string(-1.59f + (0.3f + 1.59f) * t) + " world\n";
        }
        s += std::to_string(f + 6) + " up " + std::to_string(x) + " 0.3 world\n";
        if (k == 3) s += std::to_string(f + 30) + " key escape\n" + std::to_string(f + 45) + " key escape\n";
        if (k == 5) {
            s += std::to_string(f + 20) + " background\n" + std::to_string(f + 21) + " sleep 3600.5\n" +
                 std::to_string(f + 22) + " foreground\n";
        }
    }
    s += std::to_string(f) + " down 1.925 -1.59 world\n" + std::to_string(f) + " up 1.925 -1.59 world\n";
    s += std::to_string(f + 40) + " quit\n";
    return s;
}

TEST_F(Replays, ABotGameRecordedHeadlessPlaysAgainToTheSameEndHeadlessInAWindowAndAtTwiceTheSize) {
    BinaryResult recorded = Run(
        {"--headless", "--autoplay", "--games", "1", "--seed", "27", "--data-dir", "first", "--record", "bot.replay"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string end = EndState(recorded, "recorded");
    ASSERT_NE(end, "") << recorded.out;
    EXPECT_EQ(end.find("score=0 "), std::string::npos) << "a whole game scores: " << end;
    const std::string replay = ReadWholeFile(dir_ / "bot.replay");
    EXPECT_EQ(replay.rfind("# seed=27\n", 0), 0u) << replay.substr(0, 80);
    ASSERT_TRUE(fs::exists(dir_ / "bot.replay.prefs.json"));

    BinaryResult again = Run({"--headless", "--replay", "bot.replay", "--data-dir", "second"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(EndState(again, "replayed"), end);
    EXPECT_EQ(Prefs("second"), Prefs("first"));

    BinaryResult bigger = Run({"--headless", "--replay", "bot.replay", "--window", "1080x1920"});
    ASSERT_EQ(bigger.exitCode, 0) << bigger.err;
    EXPECT_EQ(EndState(bigger, "replayed"), end);
    // A replay without --data-dir keeps what it saves in memory.
    EXPECT_TRUE(fs::is_empty(dir_ / "home"));
}

TEST_F(Replays, AScriptedGameRecordedInAWindowPlaysAgainToTheSameEnd) {
    Write("game.txt", ScriptedGame());
    // A player past the tutorial: the script's drops are the player's own.
    fs::create_directories(dir_ / "first");
    Write("first/prefs.json", R"({"ints": {"TipStatus": 3}, "strings": {}})");
    BinaryResult recorded =
        Run({"--script", "game.txt", "--seed", "11", "--data-dir", "first", "--record", "game.replay"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string end = EndState(recorded, "recorded");
    ASSERT_NE(end, "") << recorded.out;
    EXPECT_EQ(end.find("score=0 "), std::string::npos) << "the drops merge: " << end;
    // The device's own events were recorded as they came: a down and an up of one frame stay
    // one frame, and the hour away is written down.
    const std::string replay = ReadWholeFile(dir_ / "game.replay");
    EXPECT_NE(replay.find(" sleep 3600.5\n"), std::string::npos);
    EXPECT_NE(replay.find("\n# end frame="), std::string::npos);

    BinaryResult again = Run({"--headless", "--replay", "game.replay", "--data-dir", "second"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(EndState(again, "replayed"), end);
    EXPECT_EQ(Prefs("second"), Prefs("first"));

    BinaryResult windowed = Run({"--replay", "game.replay", "--window", "1080x1920", "--data-dir", "third"});
    ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
    EXPECT_EQ(EndState(windowed, "replayed"), end);
    EXPECT_EQ(Prefs("third"), Prefs("first"));
}

TEST_F(Replays, QuitsInTheMiddleOfMovesReplayToTheSameEndEveryTime) {
    // Each run is quit a few frames after a release, while the piece flies and merges: the
    // game lets the move finish before it quits, and the replay must finish it the same way.
    // The next run goes on from what the last one saved.
    for (int quitAfter : {2, 9, 25}) {
        SCOPED_TRACE("quit " + std::to_string(quitAfter) + " frames after the release");
        Write("quit.txt", "20 click CloseButton\n40 click PlayButton\n70 down 1.925 -1.59 world\n72 move 1.0 0.3 world\n"
                          "76 up 1.0 0.3 world\n" + std::to_string(76 + quitAfter) + " quit\n");
        BinaryResult recorded =
            Run({"--headless", "--script", "quit.txt", "--data-dir", "first", "--record", "quit.replay"});
        ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
        // The replay starts from the preferences the recording started from, in a folder of its own.
        fs::remove_all(dir_ / "second");
        BinaryResult again = Run({"--headless", "--replay", "quit.replay", "--data-dir", "second"});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(EndState(again, "replayed"), EndState(recorded, "recorded"));
        EXPECT_EQ(Prefs("second"), Prefs("first"));
    }
}

TEST_F(Replays, AGameWithAStrikeAThrowAndAnUndoPlaysAgainToTheSameEnd) {
    // Past the tutorial, with coins and undos to spend: two drops, the hammer on a tile, the
    // trash, an undo.
    fs::create_directories(dir_ / "first");
    Write("first/prefs.json", R"({"ints":{"TipStatus":3,"undo":2,"coin":200},"strings":{}})");
    Write("powers.txt",
          "20 click CloseButton\n40 click PlayButton\n"
          "60 down 1.925 -1.59 world\n62 move 1.925 0.45 world\n64 move 0.575 3.8 world\n66 up 0.575 3.8 world\n"
          "105 down 1.925 -1.59 world\n107 move 1.925 0.45 world\n109 move 3.275 3.8 world\n111 up 3.275 3.8 world\n"
          "180 click HammerButton\n240 tap 150 176\n300 click TrashButton\n400 click UndoButton\n500 quit\n");
    BinaryResult recorded =
        Run({"--headless", "--script", "powers.txt", "--seed", "4", "--data-dir", "first", "--record", "powers.replay"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const nlohmann::json prefs = Prefs("first");
    ASSERT_EQ(prefs["ints"].value("HammerPrice", 0), 40) << "the strike happened";
    ASSERT_EQ(prefs["ints"].value("TrashPrice", 0), 40) << "the throw happened";
    ASSERT_EQ(prefs["ints"].value("UndoUsed", 0), 1) << "the undo happened";
    BinaryResult again = Run({"--headless", "--replay", "powers.replay", "--window", "1080x1920", "--data-dir", "second"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(EndState(again, "replayed"), EndState(recorded, "recorded"));
    EXPECT_EQ(Prefs("second"), prefs);
}

TEST_F(Replays, TheDeveloperKeyDuringAStrikeOrAThrowStoresTheGameAsLost) {
    // The key comes while the hammer's swing or the piece's flight to the trash is under way:
    // the game over is stored at once, and the move still ends as it would have.
    const std::string drops =
        "20 click CloseButton\n40 click PlayButton\n"
        "60 down 1.925 -1.59 world\n62 move 1.925 0.45 world\n64 move 0.575 3.8 world\n66 up 0.575 3.8 world\n"
        "105 down 1.925 -1.59 world\n107 move 1.925 0.45 world\n109 move 3.275 3.8 world\n111 up 3.275 3.8 world\n";
    struct Case {
        std::string name;
        std::string powerUp;
        std::string priceKey;
    } cases[] = {
        {"strike", "180 click HammerButton\n240 tap 150 176\n250 key a\n", "HammerPrice"},
        {"throw", "300 click TrashButton\n303 key a\n", "TrashPrice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / c.name);
        fs::create_directories(dir_ / c.name);
        Write(c.name + "/prefs.json", R"({"ints":{"TipStatus":3,"undo":2,"coin":200},"strings":{}})");
        Write(c.name + ".txt", drops + c.powerUp + "400 quit\n");
        BinaryResult r = Run({"--headless", "--dev", "--script", c.name + ".txt", "--seed", "4", "--data-dir", c.name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json prefs = Prefs(c.name);
        EXPECT_EQ(prefs["ints"].value(c.priceKey, 0), 40) << "the power-up took effect";
        EXPECT_EQ(prefs["ints"].value("GameState", -1), 3) << "stored as lost";
    }
}

TEST_F(Replays, WhatTheFileDecidesCannotBeGivenAgainAndABadStartIsRefusedInOneLine) {
    BinaryResult recorded = Run({"--headless", "--autoplay", "--seed", "2", "--frames", "300", "--record", "r.replay"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    fs::create_directories(dir_ / "saved");
    Write("saved/prefs.json", R"({"ints":{"coin":900},"strings":{}})");
    Write("notareplay.txt", "20 click PlayButton\n");
    Write("noprefs.replay", ReadWholeFile(dir_ / "r.replay"));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--seed", "3"}, "--seed"},
        {{"--script", "notareplay.txt"}, "--script"},
        {{"--autoplay"}, "--autoplay"},
        {{"--record", "again.replay"}, "--record"},
        {{"--ads", "fail"}, "--ads"},
        {{"--network", "off"}, "--network"},
        {{"--dev"}, "--dev"},
        {{"--window", "600x600"}, "shape"},
        {{"--data-dir", "saved"}, "already holds a saved game"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--replay", "r.replay"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        BinaryResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(ReadWholeFile(dir_ / "saved/prefs.json"), R"({"ints":{"coin":900},"strings":{}})");
    for (const char* bad : {"notareplay.txt", "noprefs.replay", "missing.replay"}) {
        BinaryResult r = Run({"--headless", "--replay", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(Replays, ACrashedBotRunLeavesAReportAndAReplayThatPlaysToTheCrash) {
    const pid_t pid = testing_support::StartBinary({"--headless", "--autoplay", "--games", "100000", "--seed", "5"}, dir_);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(pid, SIGSEGV);
    BinaryResult crashed = testing_support::WaitForBinary(pid, dir_);
    EXPECT_EQ(crashed.exitCode, 128 + SIGSEGV);
    EXPECT_NE(crashed.err.find("tazzle-autoplay-5.replay"), std::string::npos) << crashed.err;
    EXPECT_NE(ReadWholeFile(dir_ / "tazzle-autoplay-5.txt").find("crashed: "), std::string::npos);
    const std::string replay = ReadWholeFile(dir_ / "tazzle-autoplay-5.replay");
    const size_t end = replay.rfind("# end frame=");
    ASSERT_NE(end, std::string::npos) << replay.substr(replay.size() > 200 ? replay.size() - 200 : 0);
    EXPECT_NE(replay.find(" signal=" + std::to_string(SIGSEGV), end), std::string::npos);

    BinaryResult again = Run({"--headless", "--replay", "tazzle-autoplay-5.replay"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(EndState(again, "replayed"), "");
}

}  // namespace
