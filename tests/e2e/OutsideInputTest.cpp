// What the command line reads from outside, when it is not what it should be: names that are no
// regular file (empty, a folder, a pipe, a device, a file far too large), numbers that would take
// the game's arithmetic past its range, lines that would flood a terminal or drive it. Each is
// refused at once in one line that names the file, the line and what was expected, and a huge
// but honest script plays in linear time. Every run is bounded in time: a hang fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryResult;

// Far more than a refusal takes, even under the sanitizers on a busy machine.
constexpr double kRefusalSeconds = 30.0;

const std::string kStart = "# seed=1\n# window=540x960 clock=1700000000 utc_offset=0 network=on ads=instant dev=off\n";

class OutsideInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-outside-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        setenv("HOME", (dir_ / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "home" / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // A replay and the preferences beside it.
    void WriteReplay(const std::string& name, const std::string& text) const {
        Write(name, text);
        Write(name + ".prefs.json", R"({"ints":{},"strings":{}})");
    }
    BinaryResult Run(const std::vector<std::string>& args, double seconds = kRefusalSeconds) const {
        return testing_support::RunBinaryWithin(args, dir_, seconds);
    }
    // Refused at once: code 2, and one line on stderr that says `says`.
    static void ExpectRefused(const BinaryResult& r, const std::string& says, const std::string& what) {
        EXPECT_FALSE(r.timedOut) << what << " hung";
        EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err.substr(0, 300);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err.substr(0, 300);
        EXPECT_EQ(r.err.rfind("tazzle: ", 0), 0u) << what << ": " << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(says), std::string::npos) << what << ": " << r.err.substr(0, 300);
    }

    fs::path dir_;
};

TEST_F(OutsideInput, OnlyRegularFilesOfASaneSizeAreReadAndNothingBlocks) {
    fs::create_directories(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    // Sparse: past the limit without writing it.
    Write("huge.txt", "");
    fs::resize_file(dir_ / "huge.txt", (std::uintmax_t{16} << 20) + 1);
    WriteReplay("pipeprefs.replay", kStart + "# end frame=10\n");
    fs::remove(dir_ / "pipeprefs.replay.prefs.json");
    ASSERT_EQ(::mkfifo((dir_ / "pipeprefs.replay.prefs.json").c_str(), 0600), 0);
    WriteReplay("folder.replay", kStart + "# end frame=10\n");
    fs::remove(dir_ / "folder.replay.prefs.json");
    fs::create_directories(dir_ / "folder.replay.prefs.json");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--script", ""}, "--script needs a file"},
        {{"--script", "folder"}, "folder is a folder, not a file"},
        {{"--script", "pipe"}, "pipe is not a regular file"},
        {{"--script", "/dev/zero"}, "/dev/zero is not a regular file"},
        {{"--script", "huge.txt"}, "huge.txt is larger than 16 MiB"},
        {{"--script", "missing.txt"}, "cannot read missing.txt"},
        {{"--replay", "folder"}, "folder is a folder, not a file"},
        {{"--replay", "pipe"}, "pipe is not a regular file"},
        {{"--replay", "/dev/zero"}, "/dev/zero is not a regular file"},
        {{"--replay", "huge.txt"}, "huge.txt is larger than 16 MiB"},
        {{"--replay", "pipeprefs.replay"}, "pipeprefs.replay.prefs.json is not a regular file"},
        {{"--replay", "folder.replay"}, "folder.replay.prefs.json is a folder"},
        {{"--screenshot", ""}, "--screenshot needs a file"},
        {{"--cache-dir", ""}, "--cache-dir needs a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ExpectRefused(Run(args), c.says, c.args[0] + " '" + c.args[1] + "'");
    }
}

TEST_F(OutsideInput, NumbersFromFilesAreRefusedBeforeTheyReachTheArithmetic) {
    struct Case {
        std::string name;
        std::string text;
        std::string says;
    };
    // A game over after the sleep asks the clock for the day; the sleeps themselves are refused.
    const std::string play = "20 click CloseButton\n40 click PlayButton\n";
    std::string manySleeps;
    for (int i = 0; i < 11; ++i) manySleeps += "5 sleep 315576000\n";
    const Case scripts[] = {
        {"hugesleep.txt", play + "50 sleep 9.223372036e18\n60 key a\n70 key a\n", "line 3: sleep takes seconds"},
        {"farsleep.txt", "5 sleep 1e300\n", "line 1: sleep takes seconds from 0 to 315576000"},
        {"manysleeps.txt", manySleeps, "line 11: the sleeps add up to more than a hundred years"},
        {"farframe.txt", "9223372036854775000 quit\n", "line 1: a command starts with its frame number (1 to 1000000000)"},
        {"farpointer.txt", "5 tap 1e30 10\n", "line 1: tap takes X Y"},
    };
    for (const Case& c : scripts) {
        Write(c.name, c.text);
        ExpectRefused(Run({"--headless", "--dev", "--script", c.name, "--frames", "100"}), c.name + ": " + c.says,
                      c.name);
    }
    const std::string header = "# seed=1\n# window=540x960 ";
    const std::string rest = " utc_offset=0 network=on ads=instant dev=on\n";
    const Case replays[] = {
        {"farclock.replay", header + "clock=-9223372036854775808" + rest + "20 key a\n# end frame=30\n",
         "line 2: clock takes seconds since 1970"},
        {"lateclock.replay", header + "clock=9223372036854775807" + rest + "# end frame=30\n",
         "line 2: clock takes seconds since 1970"},
        {"faroffset.replay",
         header + "clock=1700000000 utc_offset=2147483647 network=on ads=instant dev=on\n# end frame=30\n",
         "line 2: utc_offset takes seconds from UTC"},
        {"farend.replay", kStart + "# end frame=9223372036854775000\n", "line 3: the end line takes a frame number"},
        {"farevent.replay", kStart + "10 key escape\n9223372036854775000 key escape\n",
         "line 4: a command starts with its frame number"},
        {"farsleep.replay", kStart + "10 sleep 1e300\n# end frame=30\n", "line 3: sleep takes seconds"},
    };
    for (const Case& c : replays) {
        WriteReplay(c.name, c.text);
        ExpectRefused(Run({"--headless", "--replay", c.name}), c.name + ": " + c.says, c.name);
    }
    // The command line's own frame count is held to the same bound.
    ExpectRefused(Run({"--headless", "--frames", "9223372036854775807"}), "--frames takes a whole number from 1 to",
                  "--frames");
}

TEST_F(OutsideInput, ABadLineIsQuotedShortWithItsControlCharactersEscaped) {
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string says;
    };
    Write("long.txt", "1 " + std::string(10'000'000, 'x') + "\n");
    Write("escapes.txt", "1 \x1b]0;owned\x07\x1b[2J\x9b" "31m\n");
    Write("escapedkey.txt", "1 key \x1b[31m\n");
    // Text is text: only the C1 control in it (U+009B, a terminal's CSI) is escaped.
    Write("accents.txt", "1 cl\xc3\xad" "ck\xc2\x9b" "2J\n");
    WriteReplay("escapes.replay",
                "# seed=1\n# window=540x960 clock=\x1b[2J utc_offset=0 network=on ads=instant dev=off\n# end frame=5\n");
    const Case cases[] = {
        {"a 10 MB line", {"--script", "long.txt"}, "unknown command '" + std::string(60, 'x') + "...'"},
        {"escape sequences", {"--script", "escapes.txt"}, "unknown command '\\x1b]0;owned\\x07\\x1b[2J\\x9b31m'"},
        {"an escaped key", {"--script", "escapedkey.txt"}, "unknown key '\\x1b[31m'"},
        {"accented text", {"--script", "accents.txt"}, "unknown command 'cl\xc3\xad" "ck\\xc2\\x9b2J'"},
        {"a replay's start", {"--replay", "escapes.replay"}, "not '\\x1b[2J'"},
        {"an option's value", {"--frames", "\x1b[2J"}, "not '\\x1b[2J'"},
        {"an unknown option", {"--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BinaryResult r = Run(args);
        ExpectRefused(r, c.says, c.name);
        EXPECT_LT(r.err.size(), 300u) << c.name;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.name;
        EXPECT_EQ(r.err.find('\x07'), std::string::npos) << c.name;
    }
}

TEST_F(OutsideInput, TwoHundredThousandTapsOnOneFramePlayInTheTimeOfTheirEvents) {
    // The same pointer events, once as taps (each release waits for the next frame) and once
    // written out: the taps may cost no more than the events they are.
    std::string taps;
    std::string presses;
    std::string releases;
    for (int i = 0; i < 200'000; ++i) {
        taps += "5 tap 270 480\n";
        presses += "5 move 270 480\n5 down 270 480\n";
        releases += "6 up 270 480\n";
    }
    Write("taps.txt", taps + "30 quit\n");
    Write("events.txt", presses + releases + "30 quit\n");
    auto timed = [&](const std::string& script, const std::string& data) {
        const auto began = std::chrono::steady_clock::now();
        const BinaryResult r = Run({"--headless", "--script", script, "--data-dir", data}, 60.0);
        EXPECT_FALSE(r.timedOut) << script << " took more than a minute";
        EXPECT_EQ(r.exitCode, 0) << script << ": " << r.err.substr(0, 300);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    const double written = timed("events.txt", "first");
    const double tapped = timed("taps.txt", "second");
    EXPECT_LT(tapped, 2.0 * written + 1.0) << "the events written out took " << written << " s";
}

}  // namespace
