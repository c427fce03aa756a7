// tazzle-model: a game played on the rules alone, from a seed and a list of moves, down to the one
// line it ends on. This is what a score is checked with, so it links the model and nothing else,
// and its exit code says which of the three things went wrong: the command line or the file (2),
// or a move the player could not have made (3).
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/GameModel.h"
#include "game/model/Replay.h"

namespace {

namespace model = tazzle::model;

constexpr int kBadInput = 2;
constexpr int kIllegalMove = 3;

// The raw string is broken off in the middle to splice in the model's two limits, so the help
// follows those constants when they change.
std::string Usage() {
    return R"(Usage: tazzle-model --seed N [--tip-status K] [--coins C] [MOVES_FILE|-]
       tazzle-model --seed N [--tip-status K] [--coins C] --random-moves N
Plays a new game dealt from the seed on the game's rules alone and prints the state it ends in as
one line: "score=S best=B coins=C lost=0|1 tiles=T board=ROWS piece=SHAPE:N,N,N|none undo=U
hammer=P trash=P", the board as the save keeps it (16 half-rows of 7 numbers, ";" between rows).

  --help             show this text and exit
  --seed N           the seed of the deals (0 to 18446744073709551615); required
  --tip-status K     the tutorial's stage passed, 0 to 3 (default 3: all of it, so every number
                     and power-up is in play)
  --coins C          the coins the player starts with (default 50)
  MOVES_FILE | -     the moves, one a line, from a file or from standard input; none: no moves
  --random-moves N   instead of a file, N random legal moves from a generator seeded from the seed:
                     mostly drops, now and then a strike, a throw or an undo where one is allowed,
                     the box when it is full, a revive or else a new game when the game is lost

Moves, one a line ("#" starts a comment line; at most )" +
    std::to_string(model::kMaxMoves) + " moves, lines of at most " + std::to_string(model::kMaxMoveLineLength) +
    R"( characters):
  drop TURNS COLUMN   turned 0 to 5 times clockwise, let go over column 0 to 6
  strike X Y          the hammer on column 0 to 6, half-row 0 to 15
  hammervideo         a video watched for one free strike
  throw | throw video the piece thrown away, paid in coins or with the video
  undo | undo video   the last drop taken back, with a charge or with a video
  box                 the full surprise box opened
  revive              a lost game brought back

Exit codes: 0 played through; 2 a bad argument or moves file; 3 a move that was not legal when
it came (its line is named on stderr).
)";
}

// Hands back the exit code, so that a caller can report and leave in one statement. The message
// goes to stderr because stdout is kept for the result line.
int Bad(const std::string& message) {
    std::fprintf(stderr, "tazzle-model: %s (see --help)\n", message.c_str());
    return kBadInput;
}

// Reads the whole of the text as a number from lowest to highest, both included. On failure out
// keeps its old value, so a default in Options survives a bad argument.
template <class T>
bool Number(std::string_view text, T lowest, T highest, T& out) {
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports success even when it stops early, so the end pointer is compared too:
    // "12x" would otherwise pass as 12. A number too large for T comes back as an error in ec.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < lowest || value > highest) {
        return false;
    }
    out = value;
    return true;
}

struct Options {
    bool help = false;
    bool seedGiven = false;
    std::uint64_t seed = 0;
    int tipStatus = 3;
    int coins = model::Game::DefaultCoin;
    bool random = false;
    long long randomMoves = 0;
    std::string movesFile;  // "" for none, "-" for standard input
};

// "" when the arguments make sense, else what is wrong with them.
std::string ReadOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument whatever it looks like and moves the loop's own index past it.
        // So "--seed --help" fails as a bad number and does not show the help.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--help") {
            // Returns before the check for a seed, so help works alone; a bad argument standing
            // earlier on the line still wins.
            o.help = true;
            return "";
        } else if (a == "--seed") {
            // The type is spelled out because the literal 0 is an int and would clash with the
            // 64-bit bounds when T is deduced.
            if (!value(v) || !Number<std::uint64_t>(v, 0, UINT64_MAX, o.seed)) return "--seed needs a number";
            o.seedGiven = true;
        } else if (a == "--tip-status") {
            if (!value(v) || !Number(v, 0, 3, o.tipStatus)) return "--tip-status needs a number from 0 to 3";
        } else if (a == "--coins") {
            if (!value(v) || !Number(v, 0, model::Game::MaxCoin, o.coins)) {
                return "--coins needs a number from 0 to " + std::to_string(model::Game::MaxCoin);
            }
        } else if (a == "--random-moves") {
            if (!value(v) || !Number(v, 0LL, 1'000'000'000'000LL, o.randomMoves)) {
                return "--random-moves needs a number from 0 to 1000000000000";
            }
            o.random = true;
        } else if (a == "-" || (!a.empty() && a[0] != '-')) {
            // A lone "-" arrives here as a file name, while any other argument that starts with a
            // dash is refused below.
            if (!o.movesFile.empty()) return "only one moves file";
            o.movesFile = std::string(a);
        } else {
            return "unknown argument \"" + std::string(a) + "\"";
        }
    }
    // These two rules concern the whole command line, so they wait until the loop is over and the
    // options may come in any order.
    if (!o.seedGiven) return "--seed is required";
    if (o.random && !o.movesFile.empty()) return "--random-moves plays without a moves file";
    return "";
}

model::Game Start(const Options& o) {
    model::Game g;
    // The tutorial stage and the coins are set before NewGame and Deal run, so both already see
    // them.
    g.tipStatus = o.tipStatus;
    g.coins = o.coins;
    model::NewGame(g, o.seed);
    model::Deal(g);
    return g;
}

// A random legal drop: guesses first, which almost always land, then every (turns, column) in
// turn so that a board with a single way in still finds it.
bool RandomDrop(const model::Game& g, model::GameRandom& pick, model::Drop& drop) {
    std::array<model::Cell, 5> cells{};
    for (int tries = 0; tries < 8; ++tries) {
        // Braces evaluate from left to right, so the turns are always drawn before the column and
        // a seed replays the same way. Range leaves out its upper bound, giving 0 to 5 here.
        const model::Drop d{pick.Range(0, 6), pick.Range(0, model::kColumns)};
        if (model::Landing(g.board, g.piece, d, cells)) {
            drop = d;
            return true;
        }
    }
    // With half of the 42 pairs legal, all eight guesses miss about once in 256 times, so this
    // full search is rarely paid for. It also settles for certain that nothing can land.
    std::vector<model::Drop> legal;
    for (int turns = 0; turns < 6; ++turns) {
        for (int column = 0; column < model::kColumns; ++column) {
            if (model::Landing(g.board, g.piece, {turns, column}, cells)) legal.push_back({turns, column});
        }
    }
    if (legal.empty()) return false;
    drop = legal[static_cast<size_t>(pick.Range(0, static_cast<int>(legal.size())))];
    return true;
}

// The power-up or drop to try next; not every choice is legal, Apply says which are.
std::vector<model::Move> Choices(const model::Game& g, model::GameRandom& pick) {
    // The order counts: PlayRandom tries the whole list from the front, so one round can open the
    // box, use a power-up and drop as well.
    std::vector<model::Move> choices;
    if (g.lost) {
        // A lost game offers a revive half the time while one is left. An empty list makes
        // PlayRandom start the next game.
        if (!g.reviveUsed && pick.Range(0, 2) == 0) choices.push_back(model::Move::MakeRevive());
        return choices;
    }
    if (model::BoxFull(g)) choices.push_back(model::Move::MakeBox());
    // A single draw splits the cases: 0 to 2 strikes, 3 and 4 throw, 5 and 6 undo, and the other
    // 93 in 100 add no power-up.
    const int roll = pick.Range(0, 100);
    if (roll < 3) {
        // The video goes into the list ahead of the strike, since it has to be watched before the
        // free strike can be used.
        if (g.coins < g.hammerPrice && g.hammerVideo == model::HammerVideo::Open) {
            choices.push_back(model::Move::MakeHammerVideo());
        }
        std::vector<model::Cell> tiles;
        for (int x = 0; x < model::kColumns; ++x) {
            for (int y = 0; y < model::kRows; ++y) {
                if (g.board.At(x, y) != 0) tiles.push_back({x, y});
            }
        }
        if (!tiles.empty()) {
            const model::Cell c = tiles[static_cast<size_t>(pick.Range(0, static_cast<int>(tiles.size())))];
            choices.push_back(model::Move::MakeStrike(c.x, c.y));
        }
    } else if (roll < 5) {
        choices.push_back(model::Move::MakeThrow(model::CanThrow(g, true)));
    } else if (roll < 7) {
        choices.push_back(model::Move::MakeUndo(g.undoStock <= 0));
    }
    model::Drop drop;
    // The drop is picked on the board as it is now. A power-up earlier in the list may change the
    // board or the piece, and then Apply decides whether the drop still stands.
    if (RandomDrop(g, pick, drop)) choices.push_back(model::Move::MakeDrop(drop.turns, drop.column));
    return choices;
}

int PlayRandom(const Options& o) {
    model::Game g = Start(o);
    // Its own generator, so that the choices never take numbers from the deals.
    model::GameRandom pick(o.seed ^ 0x5DEECE66Dull);
    long long played = 0;
    long long games = 1;
    long long stuck = 0;
    while (played < o.randomMoves) {
        bool moved = false;
        for (const model::Move& m : Choices(g, pick)) {
            // The limit is tested again for each move because one list can hold several: with one
            // move left, a box that opens uses it up and the drop is skipped. Refused moves are
            // not counted.
            if (played < o.randomMoves && model::Apply(g, m)) {
                ++played;
                moved = true;
            }
            // The rest of the list was chosen for a game still in play, so a lost game goes back
            // to Choices for a revive.
            if (g.lost) break;
        }
        if (moved) continue;
        // Lost with no revive left, or a piece that lands nowhere: the next game.
        if (!g.lost) ++stuck;
        // The next seed comes from the bot's generator, so the whole chain of games follows from
        // the one seed given. Unlike Start, this does not set the tutorial stage or the coins
        // again.
        model::NewGame(g, pick.Next());
        model::Deal(g);
        ++games;
    }
    // Only the last game's state is printed to stdout; the counts go to stderr so that the output
    // stays one line.
    std::printf("%s\n", model::Summary(g).c_str());
    std::fprintf(stderr, "tazzle-model: %lld moves in %lld games", played, games);
    if (stuck > 0) std::fprintf(stderr, ", %lld ended with a piece that could not land", stuck);
    std::fprintf(stderr, "\n");
    return 0;
}

int PlayFile(const Options& o) {
    model::MoveList list;
    if (o.movesFile.empty()) {
        // No parser runs here to set ok, and having no moves is valid: the summary then shows the
        // game as dealt.
        list.ok = true;
    } else if (o.movesFile == "-") {
        list = model::ParseMoves(std::cin);
    } else {
        std::ifstream in(o.movesFile, std::ios::binary);
        if (!in) return Bad("cannot open " + o.movesFile);
        list = model::ParseMoves(in);
    }
    // The whole list is parsed before the game starts, so a malformed line ends the run with 2
    // even if an illegal move stands above it.
    if (!list.ok) {
        const std::string where = o.movesFile.empty() || o.movesFile == "-" ? "stdin" : o.movesFile;
        std::fprintf(stderr, "tazzle-model: %s: %s\n", where.c_str(), list.error.c_str());
        return kBadInput;
    }
    model::Game g = Start(o);
    for (const model::ParsedMove& p : list.moves) {
        // Play stops at the first refused move and prints no summary, so a line on stdout means
        // that every move was taken.
        if (!model::Apply(g, p.move)) {
            std::fprintf(stderr, "tazzle-model: line %d: \"%s\" is not a legal move now\n", p.line,
                         model::MoveText(p.move).c_str());
            return kIllegalMove;
        }
    }
    std::printf("%s\n", model::Summary(g).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const std::string wrong = ReadOptions(argc, argv, o);
    if (o.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (!wrong.empty()) return Bad(wrong);
    return o.random ? PlayRandom(o) : PlayFile(o);
}
