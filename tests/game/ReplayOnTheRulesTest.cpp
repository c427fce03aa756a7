// A game played in the real scene, by the bot with its power-ups, the box and revives, ends
// exactly where its moves take the rules alone; and the games a seed plays are held to what they
// were, so that a change which shifts every game is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AutoPlayer.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/model/Replay.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tools::AutoPlayer;
namespace model = tazzle::model;

// A bot that reaches for every power-up and the box, so that every kind of move is made.
tools::AutoplayStyle Busy() {
    tools::AutoplayStyle style;
    style.hammerChance = 0.08;
    style.trashChance = 0.5;
    style.undoChance = 0.15;
    style.boxChance = 1.0;
    style.unaffordableChance = 0.3;
    return style;
}

using testing_support::BotFor;

// The moves the game kept, played again from the game as it stood when play began.
std::string Replayed(const tazzle::HexGridManager& board, int& refused) {
    model::Game game = board.GameAtStart();
    refused = 0;
    for (const model::Move& move : board.Moves()) refused += model::Apply(game, move) ? 0 : 1;
    return model::Summary(game);
}

TEST(ReplayOnTheRules, EveryBotGameEndsWhereItsMovesTakeTheRulesAlone) {
    int kinds[7] = {};
    for (std::uint64_t seed : {3u, 5u, 8u, 13u}) {
        SCOPED_TRACE(seed);
        Device device;
        testing_support::Stored(device, [](engine::PrefsStore& p) { p.SetInt("undo", 3); });
        GameRun run(device, seed);
        AutoPlayer bot = BotFor(run, Busy());
        ASSERT_TRUE(bot.EnterGame());
        ASSERT_TRUE(run.board().MovesKept());
        for (int i = 0; i < 400; ++i) {
            if (bot.PlayMove() != AutoPlayer::Turn::Dropped) break;
        }
        ASSERT_TRUE(run.StepUntilSettled());
        EXPECT_EQ(bot.stats().invariantFailures, 0);
        int refused = 0;
        EXPECT_EQ(Replayed(run.board(), refused), model::Summary(run.board().Model()));
        EXPECT_EQ(refused, 0) << "every move the game took is one the rules take";
        for (const model::Move& move : run.board().Moves()) ++kinds[static_cast<int>(move.kind)];
    }
    // The games above made every kind of move but the revive, which needs a lost game and a video.
    for (model::Move::Kind kind : {model::Move::Kind::Drop, model::Move::Kind::Strike, model::Move::Kind::Throw,
                                   model::Move::Kind::Undo, model::Move::Kind::Box}) {
        EXPECT_GT(kinds[static_cast<int>(kind)], 0) << static_cast<int>(kind);
    }
}

TEST(ReplayOnTheRules, ARevivedGameGoesOnWhereItsMovesTakeTheRules) {
    Device device;
    GameRun run(device, 21);
    AutoPlayer bot = BotFor(run, Busy());
    ASSERT_TRUE(bot.EnterGame());
    AutoPlayer::Turn turn = AutoPlayer::Turn::Dropped;
    for (int i = 0; i < 2000 && turn == AutoPlayer::Turn::Dropped; ++i) turn = bot.PlayMove();
    ASSERT_EQ(turn, AutoPlayer::Turn::GameOver);
    ASSERT_TRUE(run.board().Model().lost);
    run.game().Revive(0);  // the video succeeds on a desktop
    ASSERT_TRUE(run.StepUntilSettled());
    ASSERT_FALSE(run.board().Model().lost) << "the sweep made room";
    for (int i = 0; i < 5; ++i) {
        if (bot.PlayMove() != AutoPlayer::Turn::Dropped) break;
    }
    ASSERT_TRUE(run.StepUntilSettled());
    int refused = 0;
    EXPECT_EQ(Replayed(run.board(), refused), model::Summary(run.board().Model()));
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(std::count_if(run.board().Moves().begin(), run.board().Moves().end(),
                            [](const model::Move& m) { return m.kind == model::Move::Kind::Revive; }),
              1);
}

// Seeded games of the bot, whole, as one line each: the rules, the deal and the bot's choices
// all go into it. A change that moves these on purpose says so and writes the new lines here.
TEST(ReplayOnTheRules, TheGamesOfASeedStayWhatTheyWere) {
    struct Case {
        std::uint64_t seed;
        const char* summary;
    } cases[] = {
        {1, "games=1 frames=47924 moves=473 merges=598 bombs=32 mean_score=13213.0 max_score=13213 hammers=1 "
            "trashes=6 undos=0 boxes=23 tutorial=done invariant_failures=0"},
        {2, "games=1 frames=9276 moves=102 merges=121 bombs=4 mean_score=2258.0 max_score=2258 hammers=0 "
            "trashes=0 undos=0 boxes=3 tutorial=done invariant_failures=0"},
        {3, "games=1 frames=24214 moves=242 merges=314 bombs=12 mean_score=6405.0 max_score=6405 hammers=0 "
            "trashes=1 undos=0 boxes=11 tutorial=done invariant_failures=0"},
    };
    for (const Case& c : cases) {
        Device device;
        GameRun run(device, c.seed);
        AutoPlayer bot = BotFor(run, {});
        const tools::AutoplayStats& stats = bot.Play(1);
        EXPECT_EQ(stats.Summary(), c.summary) << "seed " << c.seed;
    }
}

// The rules alone, from a seed: the first drop that lands, turn by turn and column by column,
// three hundred times over, new games as they are lost. Its line moves only when the rules or the
// deal do.
TEST(ReplayOnTheRules, TheRulesAloneDealAndScoreASeedAsTheyDid) {
    model::Game game;
    game.tipStatus = 3;
    model::NewGame(game, 42);
    model::Deal(game);
    std::uint64_t games = 1;
    for (int move = 0; move < 300; ++move) {
        if (game.lost) {
            model::NewGame(game, 42 + games++);
            model::Deal(game);
        }
        bool dropped = false;
        for (int i = 0; i < 42 && !dropped; ++i) {
            dropped = model::DropPiece(game, {(move + i) % 6, (move * 5 + i) % model::kColumns});
        }
        ASSERT_TRUE(dropped || game.lost);
    }
    EXPECT_EQ(games, 11u);
    EXPECT_EQ(model::Summary(game),
              "score=157 best=625 coins=166 lost=0 tiles=44 board=0,0,0,3,0,0,0;0,0,0,0,0,0,0;0,6,0,5,0,2,0;"
              "3,0,1,0,0,0,0;0,1,0,6,0,6,0;5,0,4,0,3,0,0;0,3,0,1,0,2,0;4,0,3,0,1,0,0;0,5,0,2,0,5,0;3,0,1,0,6,0,0;"
              "0,5,0,6,0,1,0;2,0,3,0,5,0,0;0,1,0,4,0,1,0;1,0,6,0,5,0,2;0,6,0,1,0,4,0;4,0,3,0,3,0,3 "
              "piece=HexGroup3:1,1,4 undo=0 hammer=20 trash=20");
}

}  // namespace
