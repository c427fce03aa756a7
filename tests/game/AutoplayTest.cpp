// The bot: whole games through the pointer on the real scene, the checks it runs on the board,
// and its model of the release rules, each held against what the game really does.
#include <gtest/gtest.h>

#include <set>

#include "AutoPlayer.h"
#include "BoardInvariants.h"
#include "MovePlanner.h"
#include "engine/Engine.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"
#include "game/powerups/UndoController.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGroup;
using tools::AutoPlayer;
using tools::BoardCells;
using tools::Cell;
using tools::PieceModel;
using tools::Placement;

// A device whose player has finished the tutorial, so that every number can be dealt.
void TutorialDone(Device& device) {
    engine::PrefsStore prefs(device.storage);
    prefs.Load();
    prefs.SetInt("TipStatus", 3);
    ASSERT_TRUE(prefs.Flush());
}

using testing_support::BotFor;

HexGroup& Waiting(GameRun& run) { return *run.board().nextHexGroup->GetComponent<HexGroup>(); }

// A bot that reaches for the power-ups far more often than it would: the prices double until
// the shop opens, and it is closed.
tools::AutoplayStyle Eager() {
    tools::AutoplayStyle style;
    style.hammerChance = 0.05;
    style.trashChance = 1.0;
    style.undoChance = 0.05;
    style.unaffordableChance = 1.0;
    return style;
}

// A bot that never reaches for a power-up by itself, for tests that press them one at a time.
tools::AutoplayStyle NoPowerUps() {
    tools::AutoplayStyle style;
    style.hammerChance = style.trashChance = style.undoChance = style.boxChance = 0.0;
    return style;
}

// The bot's choices are seeded by the run's seed, as the binary's are.
tools::AutoplayStats PlayGames(std::uint64_t seed, int games, tools::AutoplayStyle style = {}) {
    Device device;
    TutorialDone(device);
    GameRun run(device, seed);
    style.seed = seed;
    AutoPlayer bot = BotFor(run, style);
    return bot.Play(games);
}

// ---- whole games ----------------------------------------------------------------------------

TEST(Autoplay, ThreeGamesBreakNoRuleAndTheGameAlwaysDoesWhatTheBotForesaw) {
    tools::AutoplayStats s = PlayGames(1, 3);
    EXPECT_EQ(s.games, 3);
    EXPECT_EQ(s.invariantFailures, 0);
    EXPECT_GT(s.moves, 3 * 20);
    EXPECT_GT(s.merges, 0);
    ASSERT_EQ(s.scores.size(), 3u);
    for (int score : s.scores) EXPECT_GT(score, 0);
    // Every release the bot judged acceptable was taken, every drop landed where it expected.
    EXPECT_EQ(s.refusedReleases, 0);
    EXPECT_EQ(s.modelMisses, 0);
    EXPECT_EQ(s.stuckGames, 0);
    EXPECT_FALSE(s.stopped);
    EXPECT_EQ(s.Summary().rfind("games=3 frames=" + std::to_string(s.frames) + " moves=", 0), 0u) << s.Summary();
    EXPECT_NE(s.Summary().find(" hammers=" + std::to_string(s.hammers) + " trashes=" + std::to_string(s.trashes) +
                               " undos=" + std::to_string(s.undos) + " boxes=" + std::to_string(s.boxes) +
                               " tutorial=done invariant_failures=0"),
              std::string::npos)
        << s.Summary();
}

TEST(Autoplay, TheSameSeedPlaysTheSameGamesFrameForFrame) {
    // Two games each, so that the retry and the scene reload between them are in it too, and
    // every power-up, chosen by the bot's own generator.
    tools::AutoplayStats first = PlayGames(7, 2, Eager());
    EXPECT_GT(first.hammers, 0);
    EXPECT_GT(first.trashes, 0);
    EXPECT_GT(first.undos, 0);
    EXPECT_GT(first.popupsClosed, 0);
    EXPECT_EQ(PlayGames(7, 2, Eager()).Summary(), first.Summary());
    EXPECT_NE(PlayGames(10, 2, Eager()).Summary(), first.Summary()) << "another seed, other games";
}

TEST(Autoplay, CutOffFromThePointerTheBotGetsNowhere) {
    // It has no other way into the game: no press, no game.
    Device device;
    GameRun run(device, 2);
    AutoPlayer bot(
        run.engine(), [](const engine::InputEvent&) {},
        [&run](bool draw) {
            run.engine().Step(draw);
            return true;
        });
    const tools::AutoplayStats& s = bot.Play(1);
    EXPECT_EQ(s.games, 0);
    EXPECT_EQ(s.moves, 0);
    EXPECT_EQ(s.invariantFailures, 1) << "reported as a failure to start";
    EXPECT_TRUE(run.game().IsStart());
    EXPECT_TRUE(run.Shown("HomePanel"));
}

TEST(Autoplay, AStepperThatSaysStopEndsTheRunWithWhatWasPlayed) {
    Device device;
    TutorialDone(device);
    GameRun run(device, 3);
    long long frames = 0;
    AutoPlayer bot(
        run.engine(), [&run](const engine::InputEvent& e) { run.backend().Push(e); },
        [&](bool draw) {
            run.engine().Step(draw);
            return ++frames < 1500;
        });
    const tools::AutoplayStats& s = bot.Play(5);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.frames, 1500);
    EXPECT_EQ(s.games, 0);
    EXPECT_GT(s.moves, 0);
    EXPECT_EQ(s.merges, run.board().mergeCount) << "the unfinished game's merges count";
}

TEST(Autoplay, AScoreThatFallsWithinAGameIsReported) {
    Device device;
    TutorialDone(device);
    GameRun run(device, 4);
    AutoPlayer bot = BotFor(run);
    std::vector<std::string> reports;
    bot.OnFailure([&reports](const std::string& report) { reports.push_back(report); });
    ASSERT_TRUE(bot.EnterGame());
    run.score().Score(50);
    bot.Frame();
    EXPECT_EQ(bot.stats().invariantFailures, 0);
    run.score().Score(49);
    bot.Frame();
    EXPECT_EQ(bot.stats().invariantFailures, 1);
    // The run keeps the report with a replay: it is the text that went to stderr, board and all.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("score"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("board now:"), std::string::npos) << reports[0];
}

TEST(Autoplay, AfterALongAbsenceTheBotGoesOnWithTheSameGame) {
    Device device;
    TutorialDone(device);
    GameRun run(device, 4);
    AutoPlayer bot = BotFor(run);
    ASSERT_TRUE(bot.EnterGame());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped);
    int score = run.score().Score();
    int loads = run.engine().SceneLoadCount();
    run.Background();
    run.Foreground(400.0);
    ASSERT_TRUE(run.Shown("WelcomeBack"));
    ASSERT_TRUE(run.game().IsPause());

    EXPECT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped);
    EXPECT_TRUE(run.game().IsPlay());
    EXPECT_EQ(run.engine().SceneLoadCount(), loads) << "continued, not started anew";
    EXPECT_GE(run.score().Score(), score);
    EXPECT_EQ(bot.stats().moves, 4);
    EXPECT_EQ(bot.stats().invariantFailures, 0);
}

// ---- power-ups ------------------------------------------------------------------------------

TEST(Autoplay, ABotReachingForPowerUpsOftenKeepsTheBoardSoundAndClosesTheShop) {
    Device device;
    TutorialDone(device);
    GameRun run(device, 5);
    tools::AutoplayStyle style = Eager();
    style.seed = 5;
    AutoPlayer bot = BotFor(run, style);
    const tools::AutoplayStats& s = bot.Play(1);
    EXPECT_EQ(s.games, 1);
    EXPECT_GT(s.hammers, 0);
    EXPECT_GT(s.trashes, 0);
    EXPECT_GT(s.undos, 0);
    EXPECT_GT(s.boxes, 0);
    EXPECT_GT(s.popupsClosed, 0);
    // Each use was checked where it came to rest: the struck tile gone and the piece kept, the
    // board kept and the piece replaced, the board and the piece of the last drop put back.
    EXPECT_EQ(s.invariantFailures, 0);
    EXPECT_EQ(s.unusedPresses, 0) << "videos succeed at once";
    EXPECT_EQ(s.modelMisses, 0);
    EXPECT_EQ(s.refusedReleases, 0);
    EXPECT_EQ(s.stuckGames, 0);
    EXPECT_FALSE(run.Shown("ShopPanel"));
}

TEST(Autoplay, APopupAPowerUpOpensWithNothingToPayIsClosedAndPlayGoesOn) {
    struct Case {
        const char* what;
        bool hammer;
        bool network;
        const char* popup;
    };
    const Case cases[] = {
        {"the hammer, its video taken", true, true, "ShopPanel"},
        {"the hammer, no network for the video", true, false, "WarningPanel"},
        {"the trash, its video taken", false, true, "ShopPanel"},
        {"the trash, no network for the video", false, false, "WarningPanel"},
    };
    for (const Case& c : cases) {
        Device device;
        TutorialDone(device);
        GameRun run(device, 6);
        bool seen = false;
        AutoPlayer bot(
            run.engine(), [&run](const engine::InputEvent& e) { run.backend().Push(e); },
            [&](bool draw) {
                run.engine().Step(draw);
                seen = seen || run.Shown(c.popup);
                return true;
            },
            NoPowerUps());
        ASSERT_TRUE(bot.EnterGame());
        for (int i = 0; i < 4; ++i) ASSERT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped);
        run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>()->Coin(0);
        run.platform().internet = c.network;
        auto use = [&] {
            return c.hammer ? bot.UseHammer(tools::PlanStrikes(BoardCells::From(run.board())).front().cell)
                            : bot.UseTrash();
        };
        // The one video of the game pays for the first use; the next has nothing to pay with.
        if (c.network) {
            ASSERT_EQ(use(), AutoPlayer::Use::Took) << c.what;
        }
        EXPECT_FALSE(seen) << c.what;
        EXPECT_EQ(use(), AutoPlayer::Use::PopupClosed) << c.what;
        EXPECT_TRUE(seen) << c.what;
        EXPECT_FALSE(run.Shown(c.popup)) << c.what;
        EXPECT_TRUE(run.game().IsPlay()) << c.what;
        EXPECT_EQ(bot.stats().popupsClosed, 1) << c.what;
        EXPECT_EQ(bot.stats().hammers + bot.stats().trashes, c.network ? 1 : 0) << c.what;
        EXPECT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped) << c.what;
        EXPECT_EQ(bot.stats().invariantFailures, 0) << c.what;
    }
}

// The box costs a video: with a video (at once, or watched out on its card) it pays one
// prize, without one its popup is closed and the box stays full for later.
TEST(Autoplay, TheFullBoxIsOpenedWithAVideoOrClosedWithoutOne) {
    for (engine::AdsMode ads : {engine::AdsMode::Instant, engine::AdsMode::Timed, engine::AdsMode::None}) {
        SCOPED_TRACE(ads == engine::AdsMode::Instant ? "videos"
                     : ads == engine::AdsMode::Timed ? "videos on their card"
                                                     : "no videos");
        Device device;
        TutorialDone(device);
        GameRun run(device, 6);
        run.platform().ads = ads;
        AutoPlayer bot = BotFor(run, NoPowerUps());
        ASSERT_TRUE(bot.EnterGame());
        ASSERT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped);
        run.score().Score(run.score().Score() + 500);
        const int coins = run.prefs().GetInt("coin", 0);
        const int stock = run.prefs().GetInt("undo", 0);
        const bool videos = ads != engine::AdsMode::None;
        EXPECT_EQ(bot.UseBox(), videos ? AutoPlayer::Use::Took : AutoPlayer::Use::PopupClosed);
        EXPECT_FALSE(run.Shown("SurpriseBoxPanel"));
        EXPECT_TRUE(run.game().IsPlay());
        EXPECT_EQ(bot.stats().boxes, videos ? 1 : 0);
        EXPECT_EQ(run.prefs().GetInt("coin", 0) + run.prefs().GetInt("undo", 0) > coins + stock, videos);
        EXPECT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped);
        EXPECT_EQ(bot.stats().invariantFailures, 0);
    }
}

TEST(Autoplay, AnUndoThatPutsBackAnotherBoardThanTheLastDropsIsReported) {
    Device device;
    TutorialDone(device);
    GameRun run(device, 7);
    AutoPlayer bot = BotFor(run, NoPowerUps());
    std::vector<std::string> reports;
    bot.OnFailure([&reports](const std::string& report) { reports.push_back(report); });
    ASSERT_TRUE(bot.EnterGame());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(bot.PlayMove(), AutoPlayer::Turn::Dropped);
    // The game's own record of the drop, given a tile the board never had under a column.
    tazzle::model::Board& recorded = run.board().Model().undo.board;
    const int free = recorded.TopFree(0);
    ASSERT_GE(free, 0);
    recorded.Set(0, free, 1);

    EXPECT_EQ(bot.UseUndo(), AutoPlayer::Use::Unused);
    EXPECT_EQ(bot.stats().undos, 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports[0].find("put back another board"), std::string::npos) << reports[0];
}

// ---- the bot's model of the rules -----------------------------------------------------------

// Stacks of 6 to 8 hanging unevenly; without the tutorial done, pieces carry only 1 to 3, so
// nothing the tests drop can merge.
void UnevenStacks(GameRun& run) {
    for (auto [x, y, n] : {std::tuple{0, 15, 7}, {1, 14, 8}, {1, 12, 7}, {2, 15, 6}, {3, 14, 8}, {4, 15, 7},
                           {4, 13, 8}, {4, 11, 7}, {4, 9, 6}, {6, 15, 8}, {6, 13, 6}}) {
        run.Place(x, y, n);
    }
    run.Step();
}

void TapPiece(GameRun& run) {
    run.PressAt(run.RestingSpot());
    run.ReleaseAt(run.RestingSpot());
    run.Step(4);
}

TEST(BotModel, TurnsOfBothPieceShapesMatchTheGame) {
    std::set<size_t> shapes;
    for (std::uint64_t seed = 1; seed <= 8 && shapes.size() < 2; ++seed) {
        Device device;
        GameRun run(device, seed);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.Step(2);
        PieceModel start = PieceModel::From(Waiting(run));
        shapes.insert(start.offsets.size());
        for (int taps = 1; taps <= 6; ++taps) {
            TapPiece(run);
            EXPECT_EQ(PieceModel::From(Waiting(run)).offsets, start.Turned(taps).offsets)
                << start.offsets.size() << " tiles, " << taps << " taps";
        }
        EXPECT_EQ(start.Turned(6).offsets, start.offsets);
    }
    EXPECT_EQ(shapes, (std::set<size_t>{3, 4})) << "both shapes seen";
}

TEST(BotModel, TheDragCapMatchesTheGame) {
    for (std::uint64_t seed : {1, 2, 3}) {
        Device device;
        GameRun run(device, seed);
        ASSERT_TRUE(run.Click("PlayButton"));
        UnevenStacks(run);
        for (int taps = 0; taps < 6; ++taps) {
            // At rest the piece's origin is over column 3.
            PieceModel piece = PieceModel::From(Waiting(run));
            float game = Waiting(run).GetComponent<tazzle::HexGroupControl>()->GetMaxY();
            EXPECT_NEAR(tools::MaxPieceY(BoardCells::From(run.board()), piece, 3), game, 1e-4f) << seed << ", " << taps;
            TapPiece(run);
        }
    }
}

TEST(BotModel, TilesLandWhereTheModelSaysForEveryKindOfPlacement) {
    // Placements picked across the planner's list: every turn, near and far columns, stacks
    // of every height under them.
    for (int pick = 0; pick < 10; ++pick) {
        Device device;
        GameRun run(device, 30 + static_cast<std::uint64_t>(pick));
        ASSERT_TRUE(run.Click("PlayButton"));
        UnevenStacks(run);
        AutoPlayer bot = BotFor(run);
        BoardCells before = BoardCells::From(run.board());
        std::vector<Placement> plans = tools::PlanMoves(before, PieceModel::From(Waiting(run)));
        ASSERT_FALSE(plans.empty());
        const Placement& p = plans[static_cast<size_t>(pick * 7) % plans.size()];
        std::vector<engine::Ref<Hex>> tiles;
        for (Hex* t : Waiting(run).Tiles()) tiles.emplace_back(t);
        engine::Ref<HexGroup> launched = &Waiting(run);

        ASSERT_EQ(bot.Perform(p), AutoPlayer::Release::Taken) << "pick " << pick;
        ASSERT_TRUE(run.StepUntil([&] { return !launched->enabled(); }, 120));
        std::vector<Cell> landed;
        for (const auto& t : tiles) {
            ASSERT_TRUE(t);
            tazzle::HexGridPos at = HexGridManager::GetHexGridPosition(t->transform()->position());
            EXPECT_EQ(run.board().GetHex(at.x, at.y), t.get());
            landed.push_back({at.x, at.y});
        }
        EXPECT_EQ(landed, p.landing) << "pick " << pick << ": " << p.taps << " taps, column " << p.column;
    }
}

TEST(BotModel, ThePlannerTakesAMergeThatIsThere) {
    // Two 3s hang in column 0 and a 3 waits in the piece: the best drop puts it under them.
    for (std::uint64_t seed : {40, 41, 42, 43, 44, 45}) {
        Device device;
        GameRun run(device, seed);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.Step(2);
        PieceModel piece = PieceModel::From(Waiting(run));
        if (std::find(piece.numbers.begin(), piece.numbers.end(), 3) == piece.numbers.end()) continue;
        run.Place(0, 15, 3);
        run.Place(0, 13, 3);
        run.Step();
        std::vector<Placement> plans = tools::PlanMoves(BoardCells::From(run.board()), piece);
        ASSERT_FALSE(plans.empty());
        EXPECT_GE(plans.front().merges, 1) << "seed " << seed;
        return;
    }
    FAIL() << "no seed dealt a 3";
}

TEST(BotModel, ResolveMergesIntoTheHighestTileAndBlastsABandForANine) {
    BoardCells b;
    b.Set(2, 15, 9);
    b.Set(1, 14, 9);
    b.Set(3, 14, 9);
    b.Set(2, 13, 4);  // in the blast band below the bomb
    b.Set(2, 11, 5);  // below the band: rises to the top
    tools::Outcome o = tools::Resolve(b);
    EXPECT_EQ(o.merges, 1);
    EXPECT_EQ(o.bombs, 1);
    EXPECT_EQ(o.board.TileCount(), 1);
    EXPECT_EQ(o.board.At(2, 15), 5);
}

// ---- the checks -----------------------------------------------------------------------------

TEST(BoardChecks, EachKindOfBrokenBoardIsCaughtAndASoundOneIsNot) {
    struct Case {
        const char* what;
        std::function<void(GameRun&)> make;
        const char* expected;  // in one of the lines; nothing at all when empty
    };
    const Case cases[] = {
        {"a sound full board", [](GameRun& r) { r.FillBoardExcept({{0, 1}, {1, 0}, {2, 1}}); }, ""},
        {"uneven stacks", [](GameRun& r) { UnevenStacks(r); }, ""},
        {"a hole in a column",
         [](GameRun& r) {
             r.Place(0, 15, 5);
             r.Place(0, 11, 6);
         },
         "hole at (0,13)"},
        {"three equal tiles left",
         [](GameRun& r) {
             r.Place(2, 15, 4);
             r.Place(2, 13, 4);
             r.Place(1, 14, 4);
         },
         "3 connected 4s left unmerged"},
        {"a tile off its centre",
         [](GameRun& r) {
             Hex* h = r.Place(3, 14, 5);
             engine::Vector3 p = h->transform()->position();
             h->transform()->SetPosition({p.x + 0.01f, p.y, 0.0f});
         },
         "not at its centre"},
        {"one tile in two cells",
         [](GameRun& r) {
             Hex* h = r.Place(4, 15, 5);
             r.board().hexGrid[4][13] = h;
         },
         "held by 2 cells"},
        {"a tile the grid lost",
         [](GameRun& r) {
             engine::GameObject* t = r.engine().Instantiate(r.board().hexagonTemplate, r.board().transform());
             t->GetComponent<Hex>()->HexNumber(5);
         },
         "held by 0 cells"},
        {"a bomb at rest", [](GameRun& r) { r.Place(5, 14, 10); }, "carries 10 at rest"},
        {"a tile on its way out", [](GameRun& r) { r.engine().Destroy(r.Place(6, 15, 5)->gameObject()); },
         "being destroyed"},
        {"a tile of the waiting piece",
         [](GameRun& r) { r.board().hexGrid[0][15] = Waiting(r).Tiles()[0]; }, "of the waiting piece"},
    };
    for (const Case& c : cases) {
        Device device;
        GameRun run(device, 9);
        ASSERT_TRUE(run.Click("PlayButton"));
        c.make(run);
        std::vector<std::string> lines = tools::CheckBoardAtRest(run.board(), Waiting(run).gameObject());
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(lines.empty()) << c.what << ":\n" << all;
        } else {
            EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << ":\n" << all;
        }
    }
}

}  // namespace
