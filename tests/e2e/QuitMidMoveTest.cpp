// The real binary quit in the middle of a cascade, again and again: every restart finds the
// moment the move reaches when the player waits for it, coins included, never the board of
// before the move with the coins of after it. And the window losing focus while the game
// starts keeps the saved game.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunHeadless(const fs::path& data, const fs::path& script, int frames) {
    std::vector<std::string> all = {TAZZLE_BINARY, "--headless", "--seed", "4", "--data-dir", data.string(),
                                    "--script", script.string(), "--frames", std::to_string(frames)};
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A stored board text with a tile of `number(x, y)` in every cell where it is not 0.
std::string BoardText(const std::function<int(int, int)>& number) {
    std::string text;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 7; ++x) {
            text += std::to_string(number(x, y));
            if (x < 6) text += ',';
        }
        if (y < 15) text += ';';
    }
    return text;
}

// The parts of a save that make one moment of a game.
struct Moment {
    int state = -1, coins = -1, lastScore = -1, best = -1;
    std::string board, piece;
    bool operator==(const Moment&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Moment& m) {
    return os << "state " << m.state << ", coins " << m.coins << ", last score " << m.lastScore << ", best "
              << m.best << ", board " << m.board << ", piece " << m.piece;
}

Moment Read(const fs::path& data) {
    nlohmann::json doc = nlohmann::json::parse(ReadFile(data / "prefs.json"), nullptr, false);
    Moment m;
    if (!doc.is_object()) return m;
    const nlohmann::json& ints = doc["ints"];
    const nlohmann::json& strings = doc["strings"];
    m.state = ints.value("GameState", -1);
    m.coins = ints.value("coin", -1);
    m.lastScore = ints.value("LastScore", -1);
    m.best = ints.value("best_score", -1);
    m.board = strings.value("HexGridString", "");
    m.piece = strings.value("HexGroupString", "");
    return m;
}

TEST(QuitMidCascade, FiveQuitsInARowEachKeepTheCoinsOfTheStoredMoment) {
    fs::path dir = fs::temp_directory_path() / ("tazzle-e2e-cascade-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "game");

    // Four columns of three 1s: any piece dropped beside them sets off merges and combos.
    std::string board = BoardText([](int x, int y) { return x % 2 == 0 && (y == 15 || y == 13 || y == 11) ? 1 : 0; });
    nlohmann::json start = {{"ints", {{"GameState", 1}, {"LastScore", 95}, {"best_score", 95}, {"coin", 60}, {"TipStatus", 3}}},
                            {"strings", {{"HexGridString", board}, {"HexGroupString", "5,6,7"}}}};
    std::ofstream(dir / "game" / "prefs.json") << start.dump(2);

    // Continue, drag the piece up into the middle of the board and let go; quit soon after.
    const std::string move =
        "20 click ResumeButton\n40 down 1.925 -1.59 world\n42 move 1.925 -1.0 world\n44 move 1.925 0.0 world\n"
        "46 move 1.925 0.5 world\n50 up 1.925 0.5 world\n";
    fs::path script = dir / "script.txt";
    std::ofstream(script) << move;

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(dir / "waited");
        fs::copy(dir / "game", dir / "waited");
        ASSERT_EQ(RunHeadless(dir / "waited", script, 900), 0);
        ASSERT_EQ(RunHeadless(dir / "game", script, 75), 0);  // quit mid-cascade
        Moment waited = Read(dir / "waited");
        Moment quit = Read(dir / "game");
        EXPECT_EQ(quit, waited);
        EXPECT_EQ(quit.state, 1) << "a game in progress, resumed next time";
        if (round == 0) {
            EXPECT_GT(quit.coins, 60) << "the cascade paid";
            EXPECT_NE(quit.board, board) << "and the board moved on";
        }
    }
    fs::remove_all(dir);
}

TEST(StartUp, LosingFocusOnTheFirstFrameKeepsTheSavedGameAndItsBackup) {
    fs::path dir = fs::temp_directory_path() / ("tazzle-e2e-focus-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
    std::string board = BoardText([](int x, int y) { return x == 0 && y == 15 ? 3 : 0; });
    nlohmann::json saved = {{"ints", {{"GameState", 1}, {"LastScore", 250}, {"coin", 321}, {"TipStatus", 3}}},
                            {"strings", {{"HexGridString", board}, {"HexGroupString", "1,2,2"}}}};
    std::ofstream(dir / "game" / "prefs.json") << saved.dump(2);
    std::ofstream(dir / "game" / "prefs.json.bak") << saved.dump(2);
    fs::path script = dir / "script.txt";
    std::ofstream(script) << "1 background\n2 foreground\n3 background\n";
    ASSERT_EQ(RunHeadless(dir / "game", script, 30), 0);
    for (const char* file : {"prefs.json", "prefs.json.bak"}) {
        SCOPED_TRACE(file);
        nlohmann::json doc = nlohmann::json::parse(ReadFile(dir / "game" / file), nullptr, false);
        ASSERT_TRUE(doc.is_object());
        EXPECT_EQ(doc["strings"].value("HexGridString", ""), board);
        EXPECT_EQ(doc["strings"].value("HexGroupString", ""), "1,2,2");
        EXPECT_EQ(doc["ints"].value("LastScore", -1), 250);
        EXPECT_EQ(doc["ints"].value("coin", -1), 321);
        int state = doc["ints"].value("GameState", -1);
        EXPECT_TRUE(state == 1 || state == 2) << state;
    }
    fs::remove_all(dir);
}

}  // namespace
