// Moves as text and played again on the rules alone: the lines the reader takes and the ones it
// refuses (with their line), its limits, moves that are not legal leaving the game untouched,
// the end line a replay comes to, and the tazzle-model tool a server checks scores with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/model/GameModel.h"
#include "game/model/Replay.h"

// Checks that a game written down as text plays again to the same end, from the reader of single
// lines up to the finished command line tool. Helpers start a game from a seed, drive it with
// whatever drop lands and record the moves that were played. That record is then applied to a
// fresh game in process, or written to a file and handed to the tool, and the summary lines are
// compared. A replay matches only from the same seed, coins and tutorial stage as the recording,
// so these travel together through the helpers. Rows of the refusal tables work on copies, so no
// case depends on the one before it.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace model = tazzle::model;
using model::Move;

// Both readers, which must agree on every text: the server reads a string, the tool a stream.
model::MoveList ParseBoth(const std::string& text) {
    // Returns the string reader's list after holding the stream's against it on verdict, message
    // and number of moves. The checks are EXPECT, since ASSERT returns without a value and cannot
    // be used in a function that returns one.
    model::MoveList fromText = model::ParseMoves(std::string_view(text));
    std::istringstream in(text);
    model::MoveList fromStream = model::ParseMoves(in);
    // Cut to 100 characters because the limit tests pass texts of hundreds of thousands of lines.
    EXPECT_EQ(fromText.ok, fromStream.ok) << text.substr(0, 100);
    EXPECT_EQ(fromText.error, fromStream.error);
    EXPECT_EQ(fromText.moves.size(), fromStream.moves.size());
    return fromText;
}

// ---- reading moves ----------------------------------------------------------------------------

TEST(ReplayMoveText, EveryKindReadsAsItsMoveAndWritesBackTheSame) {
    // Each row is used in both directions, so the line has to be in the exact form MoveText
    // writes: single spaces, no leading zeros. "drop 5 6" and "strike 6 15" are the upper ends of
    // the ranges the refusals below step over by one.
    const struct {
        const char* line;
        Move move;
    } cases[] = {
        {"drop 0 0", Move::MakeDrop(0, 0)},
        {"drop 5 6", Move::MakeDrop(5, 6)},
        {"strike 0 1", Move::MakeStrike(0, 1)},
        {"strike 6 15", Move::MakeStrike(6, 15)},
        {"hammervideo", Move::MakeHammerVideo()},
        {"throw", Move::MakeThrow(false)},
        {"throw video", Move::MakeThrow(true)},
        {"undo", Move::MakeUndo(false)},
        {"undo video", Move::MakeUndo(true)},
        {"box", Move::MakeBox()},
        {"revive", Move::MakeRevive()},
    };
    for (const auto& c : cases) {
        Move m;
        std::string error;
        ASSERT_TRUE(model::ParseMove(c.line, m, error)) << c.line << ": " << error;
        EXPECT_EQ(m, c.move) << c.line;
        EXPECT_EQ(model::MoveText(c.move), c.line);
    }
}

TEST(ReplayMoveText, SpacingTabsLeadingZerosAndCarriageReturnAreTolerated) {
    // Numbers are decimal whatever zeros lead them, so "02 003" is 2 and 3. The trailing carriage
    // return is what a line from a "\r\n" file keeps when it is split at "\n" alone.
    for (const char* line : {"  drop   2\t3  ", "\tdrop 02 003", "drop 2 3\r"}) {
        Move m;
        std::string error;
        ASSERT_TRUE(model::ParseMove(line, m, error)) << line << ": " << error;
        EXPECT_EQ(m, Move::MakeDrop(2, 3)) << line;
    }
}

TEST(ReplayMoveText, AnythingElseIsRefusedSayingWhy) {
    // The line is a std::string and not a char pointer because one row holds a zero byte, which
    // would end a C string early; its length of 4 is given for the same reason. The expected text
    // need only occur somewhere in the message, so several rows give just its start. The
    // twenty-digit column does not fit 64 bits and has to be refused, not wrapped into range.
    const struct {
        std::string line;
        const char* says;
    } cases[] = {
        {"jump", "unknown move \"jump\""},
        {"Drop 1 2", "unknown move \"Drop\""},
        {"drop", "drop takes two numbers"},
        {"drop 1", "drop takes two numbers"},
        {"drop 1 2 3", "drop takes two numbers"},
        {"drop 1 2 # aside", "drop takes two numbers"},
        {"drop 6 0", "turns must be a number from 0 to 5, not \"6\""},
        {"drop 0 7", "column must be a number from 0 to 6, not \"7\""},
        {"drop -1 0", "turns must be"},
        {"drop +1 0", "turns must be"},
        {"drop 1x 0", "turns must be"},
        {"drop 0 99999999999999999999", "column must be"},
        {"strike 7 0", "x must be a number from 0 to 6"},
        {"strike 0 16", "y must be a number from 0 to 15"},
        {"strike 3", "strike takes two numbers"},
        {"hammervideo now", "hammervideo takes nothing after it, not \"now\""},
        {"box 1", "box takes nothing after it"},
        {"revive please", "revive takes nothing after it"},
        {"throw videos", "throw takes nothing or \"video\" after it, not \"videos\""},
        {"undo video now", "undo takes nothing or \"video\" after it, not \"now\""},
        // What cannot be printed is written out, so a message never carries raw bytes.
        {std::string("bo\0x", 4), "unknown move \"bo\\x00x\""},
        {"drop\x1b[2J 1 2", "unknown move \"drop\\x1b[2J\""},
        {"", "no move"},
        {"# a comment", "no move"},
    };
    for (const auto& c : cases) {
        // Starts as a known move, so that a reader which stores part of its result before refusing
        // is caught below, for instance a drop's kind written before its column turns out to be 7.
        Move m = Move::MakeRevive();
        std::string error;
        EXPECT_FALSE(model::ParseMove(c.line, m, error)) << c.line;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
        EXPECT_EQ(m, Move::MakeRevive()) << "a refused line leaves the move alone: " << c.line;
    }
}

TEST(ReplayMoveList, SkipsBlankAndCommentLinesAndKeepsEachMovesLine) {
    // Lines count from 1 and skipped ones count too: the comment is 1, the blank 2, the drop 3,
    // the spaces 4, the indented comment 5, the strike 6. The undo on 7 has no line break after it
    // and must still be read.
    const model::MoveList list = ParseBoth("# seed 7\r\n\ndrop 1 2\r\n   \n  # later\nstrike 3 4\nundo video");
    ASSERT_TRUE(list.ok) << list.error;
    ASSERT_EQ(list.moves.size(), 3u);
    EXPECT_EQ(list.moves[0].move, Move::MakeDrop(1, 2));
    EXPECT_EQ(list.moves[0].line, 3);
    EXPECT_EQ(list.moves[1].move, Move::MakeStrike(3, 4));
    EXPECT_EQ(list.moves[1].line, 6);
    EXPECT_EQ(list.moves[2].move, Move::MakeUndo(true));
    EXPECT_EQ(list.moves[2].line, 7);
    // A text without moves is a good list of length zero, not an error.
    EXPECT_TRUE(ParseBoth("").ok);
    EXPECT_TRUE(ParseBoth("\n\n# nothing\n").ok);
}

TEST(ReplayMoveList, TheFirstBadLineIsNamedAndNoMovesAreKept) {
    const model::MoveList list = ParseBoth("drop 1 2\n# fine\n\ndrop 9 9\njump\n");
    EXPECT_FALSE(list.ok);
    EXPECT_TRUE(list.moves.empty());
    EXPECT_EQ(list.errorLine, 4);
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the text.
    EXPECT_EQ(list.error.rfind("line 4: turns must be", 0), 0u) << list.error;
}

TEST(ReplayMoveList, LinesAreHeldToTheirLength) {
    // The move itself takes 8 characters, and 72 spaces bring it to the limit of 80. Padding
    // counts towards the length even though the reader ignores it otherwise.
    const std::string longest = "drop 1 2" + std::string(model::kMaxMoveLineLength - 8, ' ');
    ASSERT_EQ(longest.size(), model::kMaxMoveLineLength);
    EXPECT_TRUE(ParseBoth("box\n" + longest + "\n").ok);
    // Its "\r\n" is a line break, not part of the line.
    EXPECT_TRUE(ParseBoth("box\r\n" + longest + "\r\n").ok);

    // One character too many before a line break, two too many at the end of the text, and a
    // comment of 82 characters: being a comment does not excuse a line from the limit.
    for (const std::string& text : {"box\n" + longest + " \n", "box\n" + longest + "  ",
                                    "box\n# " + std::string(model::kMaxMoveLineLength, '#')}) {
        const model::MoveList list = ParseBoth(text);
        EXPECT_FALSE(list.ok);
        // The message spells out 80 while the inputs are built from the constant, so a change to
        // the limit has to be made here as well.
        EXPECT_EQ(list.error, "line 2: longer than 80 characters");
    }
    // A stream of one endless line is refused once it is too long, not read to its end.
    struct Endless : std::streambuf {
        // The buffer hands out one character per underflow, so this is the number of characters
        // the reader has pulled.
        long long served = 0;
        int_type underflow() override {
            // Ends the stream after all at 10,000 characters, so that a reader without a limit
            // fails the count below instead of hanging the test.
            if (++served > 10'000) return traits_type::eof();
            // The readable area is the single byte c, already used up once it is taken, which
            // brings the reader back here for the next one.
            setg(&c, &c, &c + 1);
            return traits_type::to_int_type(c);
        }
        char c = 'x';
    } endless;
    std::istream in(&endless);
    const model::MoveList list = model::ParseMoves(in);
    EXPECT_EQ(list.error, "line 1: longer than 80 characters");
    // At most 83 characters: the 80 allowed, and a little room for the one that goes over and for
    // looking ahead.
    EXPECT_LE(endless.served, static_cast<long long>(model::kMaxMoveLineLength) + 3);
}

TEST(ReplayMoveList, MovesAndLinesAreCounted) {
    std::string most;
    // The reader judges text alone, so a box 200000 times over is a good list although a game
    // would refuse to play it.
    for (size_t i = 0; i < model::kMaxMoves; ++i) most += "box\n";
    const model::MoveList full = ParseBoth(most);
    ASSERT_TRUE(full.ok) << full.error;
    EXPECT_EQ(full.moves.size(), model::kMaxMoves);

    const model::MoveList over = ParseBoth(most + "# the next is one too many\nbox\n");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "line " + std::to_string(model::kMaxMoves + 2) + ": more than 200000 moves");

    // Comments are no way around the limit on what is read.
    std::string blank(model::kMaxMoveLines, '\n');
    EXPECT_TRUE(ParseBoth(blank).ok);
    const model::MoveList tooLong = ParseBoth(blank + "#\n");
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.error, "line " + std::to_string(model::kMaxMoveLines + 1) + ": more than 400000 lines");
}

// ---- playing moves ----------------------------------------------------------------------------

model::Game Started(std::uint64_t seed, int tipStatus = 3, int coins = model::Game::DefaultCoin) {
    // Stage and coins are set before NewGame, and the tests count on finding them unchanged after
    // it. Deal then gives the first piece, without which nothing can be dropped. The tool has to
    // begin the same way for its line to match.
    model::Game g;
    g.tipStatus = tipStatus;
    g.coins = coins;
    model::NewGame(g, seed);
    model::Deal(g);
    return g;
}

// The first (turns, column) that lands, in order; false when none does.
bool FirstDrop(const model::Game& g, model::Drop& drop) {
    // Landing fills in the cells the piece would take; here just its answer matters and the cells
    // are thrown away.
    std::array<model::Cell, 5> cells{};
    // Columns run fastest: (0, 0) to (0, 6) come before (1, 0). The fixed order makes the choice
    // depend on the game alone, so the same seed yields the same moves on each run.
    for (int turns = 0; turns < 6; ++turns) {
        for (int column = 0; column < model::kColumns; ++column) {
            if (model::Landing(g.board, g.piece, {turns, column}, cells)) {
                drop = {turns, column};
                return true;
            }
        }
    }
    return false;
}

// Looks up each position without asking whether it exists, so it relies on places outside the
// board's shape, such as (0, 0), reading as 0. Gives (-1, -1) on an empty board.
model::Cell AnyTile(const model::Game& g) {
    for (int x = 0; x < model::kColumns; ++x) {
        for (int y = 0; y < model::kRows; ++y) {
            if (g.board.At(x, y) != 0) return {x, y};
        }
    }
    return {-1, -1};
}

// Has to ask Exists first, because a place that is no cell reads as 0 too and would pass for an
// empty one. Gives (-1, -1) when the board is full.
model::Cell AnEmptyCell(const model::Game& g) {
    for (int x = 0; x < model::kColumns; ++x) {
        for (int y = 0; y < model::kRows; ++y) {
            if (model::Board::Exists(x, y) && g.board.At(x, y) == 0) return {x, y};
        }
    }
    return {-1, -1};
}

// Drops spread across the board (the first that lands, moved along the columns), so that it fills
// rather than merging forever; kept as they are played, for the tool to play again.
struct Played {
    model::Game game;
    std::vector<Move> moves;
};
Played Play(std::uint64_t seed, int drops, int coins = model::Game::DefaultCoin) {
    // The result may hold fewer moves than asked for, as the loop also ends when the game is lost
    // or nothing lands.
    Played p{Started(seed, 3, coins), {}};
    for (int i = 0; i < drops && !p.game.lost; ++i) {
        model::Drop d;
        if (!FirstDrop(p.game, d)) break;
        // As 3 and 7 share no factor, seven drops in a row reach each column once: if the first
        // landing column stays 0, the drops go to 0, 3, 6, 2, 5, 1, 4.
        Move m = Move::MakeDrop(d.turns, (d.column + 3 * i) % model::kColumns);
        // The shifted column may not take the piece. A refused move leaves the game as it was, so
        // the unshifted drop that FirstDrop found is still good and is tried next.
        if (!model::Apply(p.game, m)) {
            m = Move::MakeDrop(d.turns, d.column);
            EXPECT_TRUE(model::Apply(p.game, m));
        }
        // Records the move that was really played, shifted or not, so the list can be applied
        // again without a refusal.
        p.moves.push_back(m);
    }
    return p;
}

// Twelve drops, then a paid strike, an undo by video and one drop more.
Played PlayWithPowerUps(std::uint64_t seed, int coins = 500) {
    // The coins must cover the strike, and whoever replays the list must start with the same
    // amount, or the strike is refused.
    Played p = Play(seed, 12, coins);
    const model::Cell tile = AnyTile(p.game);
    for (const Move& m : {Move::MakeStrike(tile.x, tile.y), Move::MakeUndo(true)}) {
        EXPECT_TRUE(model::Apply(p.game, m)) << model::MoveText(m);
        p.moves.push_back(m);
    }
    model::Drop d;
    // Searched afresh, since the strike and the undo have changed the board after the last drop.
    if (FirstDrop(p.game, d)) {
        p.moves.push_back(Move::MakeDrop(d.turns, d.column));
        EXPECT_TRUE(model::Apply(p.game, p.moves.back()));
    }
    return p;
}

// Played on until no piece fits.
model::Game Lost(std::uint64_t seed) {
    model::Game g = Started(seed);
    // The bound keeps a game that goes on merging from running forever. The caller has to check
    // that the game did end as lost.
    for (int i = 0; i < 20'000 && !g.lost; ++i) {
        model::Drop d;
        if (!FirstDrop(g, d)) break;
        model::Apply(g, Move::MakeDrop(d.turns, d.column));
    }
    return g;
}

// A game in play with tiles, coins and an undo record, and a lost one.
struct Games {
    model::Game midGame = Play(5, 6).game;
    model::Game lost = Lost(5);

    Games() {
        // Checks the seeds' outcome once, up front: if a change to the rules made seed 5 play
        // differently, this fails here and not as a puzzling refusal further on. They are EXPECT
        // because ASSERT cannot be used in a constructor.
        EXPECT_GT(midGame.board.TileCount(), 0);
        EXPECT_TRUE(midGame.hasPiece && !midGame.lost && midGame.undo.valid);
        EXPECT_TRUE(lost.lost);
    }
};

// A copy of the game, changed.
template <class Change>
model::Game With(model::Game g, Change change) {
    // The game came in by value, so the caller's stays unchanged and one base game can serve many
    // rows.
    change(g);
    return g;
}

TEST(ReplayApply, AMoveThatIsNotLegalNowLeavesTheGameExactlyAsItWas) {
    Games f;
    model::Game fullColumns = f.midGame;
    // Every column full to its lowest cell: nothing lands (whatever the tiles would do after).
    for (int x = 0; x < model::kColumns; ++x) {
        // Cells in a column lie two half-rows apart. Starting from the column's own top keeps to
        // rows that exist: odd ones in column 0, even ones in column 1.
        for (int y = model::Board::TopRow(x); y >= 0; y -= 2) fullColumns.board.Set(x, y, 1);
    }

    // A row should break just the rule it names, or the refusal proves nothing. So the undo in a
    // lost game is first given three charges, and the box in a lost game is filled by setting
    // boxScore to the score less BoxFillScore, leaving the loss as the reason. Coins are set to 0
    // where a video would otherwise be refused because the coins pay. The INT_MAX and INT_MIN rows
    // ask that far-off positions are turned down before they are used in sums or as an index.
    const struct {
        const char* what;
        model::Game game;
        Move move;
    } cases[] = {
        {"a drop off the right", f.midGame, Move::MakeDrop(0, 7)},
        {"a drop off the left", f.midGame, Move::MakeDrop(0, -1)},
        {"a drop as far off as an int goes", f.midGame, Move::MakeDrop(0, INT_MAX)},
        {"a drop below every int", f.midGame, Move::MakeDrop(INT_MIN, INT_MIN)},
        {"a drop into full columns", fullColumns, Move::MakeDrop(0, 3)},
        {"a drop in a lost game", f.lost, Move::MakeDrop(0, 3)},
        {"a strike on an empty cell", f.midGame, Move::MakeStrike(AnEmptyCell(f.midGame).x, AnEmptyCell(f.midGame).y)},
        {"a strike off the board", f.midGame, Move::MakeStrike(INT_MAX, INT_MIN)},
        {"a strike on a cell that does not exist", f.midGame, Move::MakeStrike(0, 0)},
        {"a strike before the tutorial allows it",
         With(f.midGame, [](model::Game& g) { g.tipStatus = 1; }), Move::MakeStrike(AnyTile(f.midGame).x, AnyTile(f.midGame).y)},
        {"a strike without the coins or a video",
         With(f.midGame, [](model::Game& g) { g.coins = 0; }), Move::MakeStrike(AnyTile(f.midGame).x, AnyTile(f.midGame).y)},
        {"a strike in a lost game", f.lost, Move::MakeStrike(AnyTile(f.lost).x, AnyTile(f.lost).y)},
        {"a hammer video while the coins pay", f.midGame, Move::MakeHammerVideo()},
        {"a second hammer video",
         With(f.midGame, [](model::Game& g) { g.coins = 0; g.hammerVideo = model::HammerVideo::Won; }),
         Move::MakeHammerVideo()},
        {"a throw without the coins", With(f.midGame, [](model::Game& g) { g.coins = 0; }), Move::MakeThrow(false)},
        {"a throw by video while the coins pay", f.midGame, Move::MakeThrow(true)},
        {"a second throw by video",
         With(f.midGame, [](model::Game& g) { g.coins = 0; g.trashVideoUsed = true; }), Move::MakeThrow(true)},
        {"a throw in a lost game", f.lost, Move::MakeThrow(false)},
        {"an undo with no charge", With(f.midGame, [](model::Game& g) { g.undoStock = 0; }), Move::MakeUndo(false)},
        {"an undo before any drop", With(Started(5), [](model::Game& g) { g.undoStock = 3; }), Move::MakeUndo(true)},
        {"a second undo of one drop",
         With(f.midGame, [](model::Game& g) { g.undoStock = 3; g.undoUsed = true; }), Move::MakeUndo(false)},
        {"an undo in a lost game", With(f.lost, [](model::Game& g) { g.undoStock = 3; }), Move::MakeUndo(false)},
        {"a box not yet full", f.midGame, Move::MakeBox()},
        {"a full box in a lost game",
         With(f.lost, [](model::Game& g) { g.boxScore = g.score - model::Game::BoxFillScore; }), Move::MakeBox()},
        {"a revive of a game in play", f.midGame, Move::MakeRevive()},
        {"a second revive", With(f.lost, [](model::Game& g) { g.reviveUsed = true; }), Move::MakeRevive()},
    };
    for (const auto& c : cases) {
        model::Game g = c.game;
        EXPECT_FALSE(model::Apply(g, c.move)) << c.what;
        // Compares the whole game and not just the board, so a price, charge or flag changed
        // before the refusal shows up as well.
        EXPECT_TRUE(g == c.game) << c.what << " changed the game";
    }
}

// The counterparts of the refused moves above, so that each refusal is the rule's and not a move
// Apply never plays.
TEST(ReplayApply, EachKindIsPlayedWhenItIsLegal) {
    Games f;
    const model::Cell tile = AnyTile(f.midGame);
    const struct {
        const char* what;
        model::Game game;
        Move move;
        // A plain function pointer, so the checks below cannot capture anything and judge by the
        // two states they are given.
        bool (*changed)(const model::Game& before, const model::Game& after);
    } cases[] = {
        {"a drop", f.midGame, Move::MakeDrop(0, 3),
         [](const model::Game& b, const model::Game& a) { return a.board != b.board && a.undo.board == b.board; }},
        {"a paid strike", f.midGame, Move::MakeStrike(tile.x, tile.y),
         [](const model::Game& b, const model::Game& a) {
             // The price is charged first and doubled after: at a price of 40, the coins drop by
             // 40 and the next strike costs 80.
             return a.coins == b.coins - b.hammerPrice && a.hammerPrice == 2 * b.hammerPrice;
         }},
        {"a hammer video", With(f.midGame, [](model::Game& g) { g.coins = 0; }), Move::MakeHammerVideo(),
         [](const model::Game&, const model::Game& a) { return a.hammerVideo == model::HammerVideo::Won; }},
        {"a paid throw", f.midGame, Move::MakeThrow(false),
         [](const model::Game& b, const model::Game& a) { return a.coins == b.coins - b.trashPrice; }},
        {"a throw by video", With(f.midGame, [](model::Game& g) { g.coins = 0; }), Move::MakeThrow(true),
         [](const model::Game&, const model::Game& a) { return a.trashVideoUsed; }},
        {"a paid undo", With(f.midGame, [](model::Game& g) { g.undoStock = 2; }), Move::MakeUndo(false),
         [](const model::Game& b, const model::Game& a) { return a.undoStock == 1 && a.board == b.undo.board; }},
        {"an undo by video", f.midGame, Move::MakeUndo(true),
         [](const model::Game& b, const model::Game& a) { return a.undoStock == 0 && a.board == b.undo.board; }},
        {"a full box", With(f.midGame, [](model::Game& g) { g.boxScore = g.score - model::Game::BoxFillScore; }),
         Move::MakeBox(),
         [](const model::Game& b, const model::Game& a) {
             // Opening the box moves boxScore up to the score, so filling starts again from
             // nothing. The reward may be coins or undo charges, and either is accepted.
             return a.boxScore == a.score && (a.coins > b.coins || a.undoStock > b.undoStock);
         }},
        {"a revive", f.lost, Move::MakeRevive(),
         [](const model::Game&, const model::Game& a) { return a.reviveUsed && !a.lost && a.hasPiece; }},
    };
    for (const auto& c : cases) {
        model::Game g = c.game;
        EXPECT_TRUE(model::Apply(g, c.move)) << c.what;
        EXPECT_TRUE(c.changed(c.game, g)) << c.what << " did not do what it does";
    }
}

// ---- the end line -----------------------------------------------------------------------------

TEST(ReplaySummary, ShowsTheBoardRowByRowAndEveryCounter) {
    // Filled in by hand without NewGame or Deal, so each number in the expected line is known and
    // none hangs on a seed.
    model::Game g;
    g.score = 1234;
    g.best = 5678;
    g.coins = 9;
    g.undoStock = 2;
    g.hammerPrice = 40;
    g.trashPrice = 80;
    g.board.Set(0, 1, 2);   // half-row 1, column 0
    g.board.Set(1, 0, 3);   // half-row 0, column 1
    g.board.Set(6, 15, model::kBomb);
    g.hasPiece = true;
    g.piece.shape = model::Shape::Four;
    // This shape uses four numbers; the -1 in the fifth place must not appear in the line.
    g.piece.numbers = {1, 2, 3, 4, -1};

    // Rows go from half-row 0 to 15, split by semicolons, with seven columns in each. The first
    // two are written out, the loop adds the 13 empty ones from 2 to 14, and the last holds the
    // bomb, which prints as 10. Places that are no cell print as 0, and the bomb counts among the
    // three tiles.
    std::string rows = "0,3,0,0,0,0,0;2,0,0,0,0,0,0";
    for (int y = 2; y < 15; ++y) rows += ";0,0,0,0,0,0,0";
    rows += ";0,0,0,0,0,0,10";
    EXPECT_EQ(model::Summary(g), "score=1234 best=5678 coins=9 lost=0 tiles=3 board=" + rows +
                                     " piece=HexGroup4:1,2,3,4 undo=2 hammer=40 trash=80");

    // A lost game has no piece to show, whatever the last one was.
    g.lost = true;
    // The shape and numbers stay as they were, so "none" has to come from this flag.
    g.hasPiece = false;
    const std::string lost = model::Summary(g);
    EXPECT_NE(lost.find(" lost=1 "), std::string::npos) << lost;
    EXPECT_NE(lost.find(" piece=none "), std::string::npos) << lost;
}

std::string Replayed(std::uint64_t seed, const std::vector<Move>& moves, int coins) {
    // Stage 3 is what Play records with; a lower one could make a recorded strike illegal here.
    model::Game g = Started(seed, 3, coins);
    for (const Move& m : moves) EXPECT_TRUE(model::Apply(g, m)) << model::MoveText(m);
    return model::Summary(g);
}

TEST(ReplaySummary, TheSameSeedAndMovesEndOnTheSameLine) {
    const Played p = PlayWithPowerUps(21);
    // A game cut short by an early loss would prove little; a full recording has 15 moves.
    ASSERT_GE(p.moves.size(), 10u);
    const std::vector<Move>& moves = p.moves;
    const std::string first = Replayed(21, moves, 500);
    // The first comparison sets a replay against the game it was recorded from, the second one
    // replay against another, which would show up state kept outside the game.
    EXPECT_EQ(first, model::Summary(p.game));
    EXPECT_EQ(Replayed(21, moves, 500), first);
    // And the line tells games apart: another seed deals other pieces.
    model::Game other = Started(22);
    // No moves are played, so board and counters are alike and the two lines can differ by the
    // dealt piece alone. The seeds must be a pair that deals different ones.
    EXPECT_NE(model::Summary(other), model::Summary(Started(21)));
}

// ---- the tool ---------------------------------------------------------------------------------

struct ToolRun {
    // Stays -1 if the program could not be started, a value no finished run can give.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class ModelTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Process number and test name keep tests that run side by side out of each other's files.
        // A directory left by an earlier process with the same number is cleared first.
        dir_ = fs::temp_directory_path() / ("tazzle-model-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, closed and flushed at the end of this statement, so the text
        // is on disk before the tool is started.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ToolRun Run(const std::vector<std::string>& args, const std::string& stdinFile = "/dev/null") const {
        // argv points into these strings, so the list must be complete before the pointers are
        // taken and must outlive the spawn.
        std::vector<std::string> all = {TAZZLE_MODEL_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        // The argument list a program receives has to end with a null pointer.
        argv.push_back(nullptr);
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With /dev/null as the default, a tool that reads its input sees the end at once and does
        // not wait for a terminal.
        posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
        // Output goes to files and not pipes, so the tool cannot block on a full pipe while the
        // test sits in waitpid. Truncating matters because one test may call Run several times,
        // and a short output must not keep the tail of a longer one.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        ToolRun r;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A run killed by a signal is given 128 plus its number, as shells do, so a crash by
            // signal 11 reads as 139 and is not taken for the tool's own 0, 2 or 3.
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }

    fs::path dir_;
};

std::string AsText(const std::vector<Move>& moves) {
    std::string text = "# a short game\n";
    for (const Move& m : moves) text += model::MoveText(m) + "\n";
    return text;
}

TEST_F(ModelTool, PrintsTheSameLineAsTheLibraryFromAFileOrStandardInput) {
    const Played p = PlayWithPowerUps(21);
    const fs::path file = Write("moves.txt", AsText(p.moves));
    const std::string expected = model::Summary(p.game) + "\n";

    // The stage is left out, so the strike in the list is legal only if the tool starts at a stage
    // that allows it, as Started does.
    const ToolRun fromFile = Run({"--seed", "21", "--coins", "500", file.string()});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, expected);
    EXPECT_EQ(fromFile.err, "");

    const ToolRun fromStdin = Run({"--seed", "21", "--coins", "500", "-"}, file.string());
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, expected);

    // With neither coins nor file given, this holds the tool's defaults to those of Started: the
    // usual coins, the same stage and a first piece dealt.
    const ToolRun noMoves = Run({"--seed", "21"});
    EXPECT_EQ(noMoves.exitCode, 0);
    EXPECT_EQ(noMoves.out, model::Summary(Started(21)) + "\n");
}

TEST_F(ModelTool, StartsFromTheCoinsAndTutorialStageGiven) {
    Played p = Play(8, 4, 500);
    const model::Cell tile = AnyTile(p.game);
    p.moves.push_back(Move::MakeStrike(tile.x, tile.y));
    // Applied here first, so it is certain that the strike is legal with these settings before the
    // tool is asked to refuse it with others.
    ASSERT_TRUE(model::Apply(p.game, p.moves.back()));
    const fs::path file = Write("moves.txt", AsText(p.moves));

    const ToolRun paid = Run({"--seed", "8", "--coins", "500", "--tip-status", "3", file.string()});
    EXPECT_EQ(paid.exitCode, 0) << paid.err;
    EXPECT_EQ(paid.out, model::Summary(p.game) + "\n");

    // With too few coins, or before the tutorial has shown the hammer, the strike is no move.
    EXPECT_EQ(Run({"--seed", "8", "--coins", "0", file.string()}).exitCode, 3);
    const ToolRun early = Run({"--seed", "8", "--coins", "500", "--tip-status", "1", file.string()});
    EXPECT_EQ(early.exitCode, 3);
    EXPECT_NE(early.err.find("line 6: \"strike "), std::string::npos) << early.err;
}

TEST_F(ModelTool, AMoveThatIsNotLegalIsNamedByItsLineAndExitsThree) {
    // The text is well formed, so it passes the reader and fails in play: that is exit 3, where a
    // bad file gives 2. No summary is printed for a game that stopped part way.
    const ToolRun r = Run({"--seed", "3", Write("moves.txt", "# nothing dropped yet\n\nundo\n").string()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tazzle-model: line 3: \"undo\" is not a legal move now\n");
}

TEST_F(ModelTool, BadArgumentsAndBadFilesExitTwoWithOneLine) {
    const std::string bad = Write("bad.txt", "drop 1 2\n\njump\n").string();
    const std::string good = Write("good.txt", "").string();
    // 18446744073709551616 is 2 to the power 64, one more than a 64-bit seed can hold. The empty
    // good.txt is a valid moves file, so the rows that use it fail for their arguments and not for
    // its content.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "--seed is required"},
        {{good}, "--seed is required"},
        {{"--seed"}, "--seed needs a number"},
        {{"--seed", "-1"}, "--seed needs a number"},
        {{"--seed", "18446744073709551616"}, "--seed needs a number"},
        {{"--seed", "1", "--tip-status", "4"}, "--tip-status needs a number from 0 to 3"},
        {{"--seed", "1", "--coins", "-5"}, "--coins needs a number"},
        {{"--seed", "1", "--coins", "1000000000"}, "--coins needs a number"},
        {{"--seed", "1", "--random-moves", "x"}, "--random-moves needs a number"},
        {{"--seed", "1", "--random-moves", "5", good}, "--random-moves plays without a moves file"},
        {{"--seed", "1", "--frobnicate"}, "unknown argument \"--frobnicate\""},
        {{"--seed", "1", good, good}, "only one moves file"},
        {{"--seed", "1", (dir_ / "missing.txt").string()}, "cannot open"},
        {{"--seed", "1", bad}, "bad.txt: line 3: unknown move \"jump\""},
    };
    for (const auto& c : cases) {
        const ToolRun r = Run(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "-> " << r.err;
        // The first line break is also the last character, so the message is one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << "-> " << r.err;
    }
}

TEST_F(ModelTool, HelpAndRandomMoves) {
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: tazzle-model --seed N", 0), 0u) << help.out;

    // Enough moves for games to be lost and power-ups to be used; the same seed plays the same.
    const ToolRun first = Run({"--seed", "4", "--random-moves", "3000"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out.rfind("score=", 0), 0u) << first.out;
    // The line with the timing goes to standard error and is checked up to the part that varies.
    // That keeps standard output the same from run to run, so it can be compared whole below.
    EXPECT_EQ(first.err.rfind("tazzle-model: 3000 moves in ", 0), 0u) << first.err;
    EXPECT_EQ(Run({"--seed", "4", "--random-moves", "3000"}).out, first.out);
    EXPECT_NE(Run({"--seed", "5", "--random-moves", "3000"}).out, first.out);
}

}  // namespace
